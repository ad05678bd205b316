/*
 * Plays a host that was killed during a job and the start that follows: one object notes a partial
 * file, a second one cleans up. The two share nothing but the note file on disk. The remaining
 * tests check what the clean-up must leave alone and that it copes without a note.
 */
#include "main/unfinished_partial.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;

class UnfinishedPartialTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vexa-unfinished-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    // Only "out" is made here; "data" is left for note() to create, and the last test relies on
    // its absence.
    fs::create_directories(folder / "out");
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path write(const fs::path& path, const std::string& text = "x") {
    std::ofstream(path) << text;
    return path;
  }

  fs::path folder;
  fs::path note_file() const { return folder / "data" / "unfinished-conversion"; }
  // Exactly 32 lowercase hex digits, as the partial file's name requires.
  const std::string stage = "0123456789abcdef0123456789abcdef";
};

TEST_F(UnfinishedPartialTest, ThePartialFileOfAKilledHostIsRemovedAtTheNextStart) {
  const fs::path partial = write(folder / "out" / (".vexa-" + stage + ".partial"));
  // A temporary object, gone after this line, so the next one can know the partial file only from
  // the note.
  UnfinishedPartial(note_file()).note(partial);
  ASSERT_TRUE(fs::exists(note_file()));

  UnfinishedPartial(note_file()).remove_left_behind();
  EXPECT_FALSE(fs::exists(partial));
  EXPECT_FALSE(fs::exists(note_file()));
}

// The note may be old or altered: only a converter's partial file itself goes.
TEST_F(UnfinishedPartialTest, ANoteNamingAnythingElseRemovesNothingButItself) {
  const fs::path earlier = write(folder / "out" / "thesis.docx", "the earlier file");
  const fs::path link = folder / "out" / (".vexa-" + stage + ".partial");
  // The link's name passes the pattern, so only the check for a regular file protects it and its
  // target.
  fs::create_symlink(earlier, link);
  // Uppercase digits do not match the pattern, although the file is otherwise fit for removal.
  const fs::path upper = write(folder / "out" / ".vexa-0123456789ABCDEF0123456789ABCDEF.partial");
  const fs::path folder_named = folder / "out" / (".vexa-" + std::string(32, 'a') + ".partial");
  fs::create_directory(folder_named);
  // The last entry has a fitting name but is a relative path, which is refused because it would
  // depend on the working folder.
  for (const fs::path& noted : {earlier, link, upper, folder_named, fs::path(".vexa-" + stage + ".partial")}) {
    UnfinishedPartial(note_file()).note(noted);
    UnfinishedPartial(note_file()).remove_left_behind();
    // The note goes even when what it names stays, so a bad note is not tried again at every
    // start.
    EXPECT_FALSE(fs::exists(note_file())) << noted;
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(upper));
  EXPECT_TRUE(fs::is_directory(folder_named));
  std::ifstream in(earlier);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier file");
}

TEST_F(UnfinishedPartialTest, WithoutANoteOrANoteFileNothingHappens) {
  UnfinishedPartial(note_file()).remove_left_behind();
  EXPECT_FALSE(fs::exists(note_file()));
  UnfinishedPartial().note(folder / "out" / "x");
  UnfinishedPartial().remove_left_behind();
  // Without a note file, note() must not create the folder either.
  EXPECT_FALSE(fs::exists(folder / "data"));
}

}  // namespace
}  // namespace vexa_pdf_reader
