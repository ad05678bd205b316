// A file system of one read-only file whose reads hang, as those of a stalled
// network share or FUSE mount do, until the process gets SIGUSR1; looking the
// file up and opening it answer at once.
//
//   stalling_fs SOURCE MOUNTPOINT
//
// serves SOURCE as MOUNTPOINT/<SOURCE's name>, in the foreground, until the
// mount point is unmounted, and prints "reading" when the first read waits.
#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <libgen.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* source;
static char entry[4096];
static int source_fd = -1;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t released_cond = PTHREAD_COND_INITIALIZER;
static volatile sig_atomic_t released;

// The handler only sets the flag; a thread of our own wakes the readers,
// since a condition variable may not be signalled from a handler.
static void on_release(int signal_number) {
  (void)signal_number;
  released = 1;
}

static void* wake_readers(void* unused) {
  (void)unused;
  while (!released) usleep(10000);
  pthread_mutex_lock(&lock);
  pthread_cond_broadcast(&released_cond);
  pthread_mutex_unlock(&lock);
  return NULL;
}

static int get_attributes(const char* path, struct stat* info, struct fuse_file_info* file) {
  (void)file;
  memset(info, 0, sizeof *info);
  if (strcmp(path, "/") == 0) {
    info->st_mode = S_IFDIR | 0755;
    info->st_nlink = 2;
    return 0;
  }
  if (strcmp(path + 1, entry) != 0) return -ENOENT;
  struct stat real;
  if (fstat(source_fd, &real) != 0) return -errno;
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_size = real.st_size;
  return 0;
}

static int read_folder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                       struct fuse_file_info* file, enum fuse_readdir_flags flags) {
  (void)offset, (void)file, (void)flags;
  if (strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", NULL, 0, 0);
  fill(buffer, "..", NULL, 0, 0);
  fill(buffer, entry, NULL, 0, 0);
  return 0;
}

static int open_file(const char* path, struct fuse_file_info* file) {
  if (strcmp(path + 1, entry) != 0) return -ENOENT;
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
  // Past the page cache, so that every read reaches us.
  file->direct_io = 1;
  return 0;
}

static int read_file(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* file) {
  (void)path, (void)file;
  // Told once, so that a test knows a reader now waits.
  static int told;
  pthread_mutex_lock(&lock);
  if (!released && !told) {
    told = 1;
    fputs("reading\n", stdout);
    fflush(stdout);
  }
  while (!released) pthread_cond_wait(&released_cond, &lock);
  pthread_mutex_unlock(&lock);
  ssize_t count = pread(source_fd, buffer, size, offset);
  return count < 0 ? -errno : (int)count;
}

static const struct fuse_operations operations = {
    .getattr = get_attributes,
    .readdir = read_folder,
    .open = open_file,
    .read = read_file,
};

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SOURCE MOUNTPOINT\n", argv[0]);
    return 2;
  }
  source = argv[1];
  source_fd = open(source, O_RDONLY);
  if (source_fd < 0) {
    perror(source);
    return 1;
  }
  char name[4096];
  snprintf(name, sizeof name, "%s", source);
  snprintf(entry, sizeof entry, "%s", basename(name));
  signal(SIGUSR1, on_release);
  pthread_t waker;
  pthread_create(&waker, NULL, wake_readers, NULL);
  pthread_detach(waker);
  char* fuse_argv[] = {argv[0], "-f", "-o", "ro", argv[2], NULL};
  return fuse_main(5, fuse_argv, &operations, NULL);
}
