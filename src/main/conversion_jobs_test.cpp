// The job manager against small shell scripts that stand in for the converter
// (the real one is built and tested on its own): each script plays one corner
// of the protocol. Nothing here depends on timing: tests wait for events with
// a generous bound.
#include "main/conversion_jobs.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Upper limit for a wait, not a delay: the waits return as soon as their condition holds, so only
// a failing test spends the full 60 seconds.
constexpr auto kBound = 60s;

// A file that cannot be opened reads as an empty string instead of failing. The polling for "pid"
// relies on this while the script has yet to write it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stands in for the window's shell, which needs a real window and page.
// Each event also notes whether `marker` existed when it was sent.
class RecordingShell : public Shell {
 public:
  struct Event {
    std::string name;
    Json payload;
    bool marker_existed = false;
  };

  void emit(const std::string& event, const Json& payload) override {
    // The error_code overload keeps `exists` from throwing into the thread that emits. The marker
    // is looked up before the lock is taken, so the note reflects the moment of sending and not a
    // wait for the mutex.
    std::error_code ignored;
    const bool marker_existed = !marker.empty() && fs::exists(marker, ignored);
    std::lock_guard lock(mutex_);
    events_.push_back({event, payload, marker_existed});
    changed_.notify_all();
  }
  void present_main_window() override {}
  void request_exit(int) override {}

  // Returns a copy taken under the lock, so a test can index into it while the monitor thread goes
  // on adding events.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The name has to be compared first: the payload of "conversion-idle" is null, and `value`
  // throws on JSON that is not an object.
  bool wait_for_message(const std::string& message) {
    return wait_until([&](const Event& event) {
      return event.name == "conversion" && event.payload.value("message", "") == message;
    });
  }
  bool wait_for_events(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return events_.size() >= count; });
  }
  // Events are never cleared, so the idle event of an earlier job satisfies this at once. Tests
  // that loop over cases therefore give each case its own shell.
  bool wait_for_idle() {
    return wait_until([](const Event& event) { return event.name == "conversion-idle"; });
  }
  // The last "conversion" payload before the first "conversion-idle".
  Json final_record() {
    // Takes whatever event stands directly before the first idle one. For the events progress,
    // done, idle the loop stops at index 2 and returns the payload at index 1. Without an idle
    // event, or with nothing before it, the result is JSON null, which equals none of the expected
    // records.
    const auto recorded = events();
    for (std::size_t i = 1; i < recorded.size(); ++i) {
      if (recorded[i].name == "conversion-idle") return recorded[i - 1].payload;
    }
    return nullptr;
  }

  // Read in `emit` without the lock, so set it before the job starts. Left empty, no file is
  // looked up.
  fs::path marker;

 private:
  // The predicate also runs over events recorded before the call, so one that arrived early is not
  // missed. `matches` runs with `mutex_` held and must not call back into this shell, as the mutex
  // is not recursive. Returns false if nothing matched within the bound.
  template <class Matches>
  bool wait_until(Matches matches) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] {
      return std::any_of(events_.begin(), events_.end(), matches);
    });
  }

  // Guards `events_`, which the monitor thread fills while the test thread reads it.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// Gives each test a temporary folder with a converter/ and an out/ folder, one open document
// "doc-1", and a job manager whose converter is the script written by `converter`. Scripts and
// tests signal each other through files in that folder and through the events the shell records.
class ConversionJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` replaces the X's in place, so it needs a writable buffer, and the string then
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "vexa-jobs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "converter");
    fs::create_directory(folder_ / "out");
    document_ = (folder_ / "in.pdf").string();
    // Only the path is registered. The PDF itself is never created, since the scripts do not read
    // it.
    state_.documents["doc-1"] = document_;
  }
  void TearDown() override {
    // The job has to end before the folder goes: a script still polling for its release file would
    // never see it appear. Some tests have already called `end_for_exit` themselves, so it must
    // bear being called again.
    jobs_.end_for_exit();
    fs::remove_all(folder_);
  }

  // `body` runs with $D set to the test's folder; `forever` and `wait_for
  // NAME` keep it alive without holding its output open in a child.
  void converter(const std::string& body, fs::perms perms = fs::perms::owner_all) {
    const fs::path path = folder_ / "converter" / "vexa-converter";
    {
      // The inner block closes the stream before the script can be run. Text still buffered would
      // be missing from it, and Linux refuses to execute a file that is open for writing.
      std::ofstream out(path);
      out << "#!/bin/sh\n"
          << "D='" << folder_.string() << "'\n"
          << "forever() { while :; do sleep 0.02 </dev/null >/dev/null; done; }\n"
          << "wait_for() { while [ ! -e \"$D/$1\" ]; do sleep 0.02 </dev/null >/dev/null; done; }\n"
          << body << "\n";
    }
    // A file made by `ofstream` has no execute bit, so without this step the host could not start
    // the script.
    fs::permissions(path, perms);
  }

  // A valid request for the given kind. The output of "images" is a folder, that of the other
  // kinds a file in out/, which is also where the partial file is expected. Nothing is created
  // here.
  ConvertRequest request(const std::string& kind) const {
    ConvertRequest request;
    request.id = "doc-1";
    request.kind = kind;
    if (kind == "images") {
      request.output = (folder_ / "images").string();
      request.format = "png";
      request.dpi = 150;
    } else {
      request.output = (folder_ / "out" / (kind == "word" ? "report.docx" : "small.pdf")).string();
    }
    return request;
  }

  // Lets a script pass `wait_for release`. The file stays, so a later script in the same test
  // would pass at once unless the file is removed first.
  void release(const char* name = "release") { std::ofstream(folder_ / name) << ""; }

  void expect_ok(const Reply& reply) {
    EXPECT_EQ(reply.kind, Reply::Kind::Value) << reply.error;
    EXPECT_EQ(reply.value, nullptr);
  }
  void expect_error(const Reply& reply, const std::string& text) {
    EXPECT_EQ(reply.kind, Reply::Kind::Error);
    EXPECT_EQ(reply.error, text);
  }

  // Copies under the lock, because a monitor may still be running when a test asks.
  std::vector<std::string> outputs() {
    std::lock_guard lock(state_.outputs_lock);
    return state_.outputs;
  }

  AppState state_;
  RecordingShell shell_;
  fs::path folder_;
  std::string document_;
  std::vector<fs::path> opened_;
  std::optional<std::string> open_failure_;
  // Declared last, so it is destroyed first and its monitor has ended before the state and shell
  // it reports into are gone. The lambdas read `folder_` only when called, as it is still empty
  // while the fixture is being built.
  ConversionJobs jobs_{state_, shell_, [this] { return std::expected<fs::path, std::string>(folder_); },
                       [this](const fs::path& target) -> std::expected<void, std::string> {
                         // A test that sets `open_failure_` makes the opener fail with that text,
                         // and the target is then not recorded.
                         if (open_failure_) return std::unexpected(*open_failure_);
                         opened_.push_back(target);
                         return {};
                       }};
};

// The script's `cat` returns only at the end of its input, so the host must close the pipe after
// the request line or the job would never finish. The `sed` pattern has no quote before
// `stage_id`, so it matches both "stage_id" and "word_stage_id".
TEST_F(ConversionJobsTest, TheConverterReceivesOneRequestLineAndItsPartialFileIsDeleted) {
  // The script keeps the line, and for a stage id makes the partial file
  // under the name it derives from the line, as the converter does.
  converter(R"sh(cat > "$D/request.json"
stage=$(sed -n 's/.*stage_id":"\([0-9a-f]*\)".*/\1/p' "$D/request.json")
if [ -n "$stage" ]; then : > "$D/out/.vexa-$stage.partial"; echo ".vexa-$stage.partial" > "$D/partial-name"; fi
echo '{"type":"done"}')sh");
  struct Case {
    std::string kind;
    std::optional<std::string> compression;
    const char* stage_key;  // nullptr: none
  };
  const Case cases[] = {
      {"images", std::nullopt, nullptr},
      {"word", std::nullopt, "word_stage_id"},
      {"compress", "balanced", "stage_id"},
      {"compress", std::nullopt, "stage_id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove(folder_ / "partial-name");
    // A new shell and manager per case: with a shared shell, `wait_for_idle` would be satisfied by
    // the case before.
    RecordingShell shell;
    ConversionJobs jobs(state_, shell, [this] { return std::expected<fs::path, std::string>(folder_); },
                        [](const fs::path&) -> std::expected<void, std::string> { return {}; });
    ConvertRequest sent = request(c.kind);
    sent.pages = "1-3,5";
    sent.password = "密码";
    sent.compression = c.compression;
    expect_ok(jobs.start_conversion(sent));
    ASSERT_TRUE(shell.wait_for_idle());

    const std::string text = read_file(folder_ / "request.json");
    // Needed for the next check to mean anything: on an empty text `find` gives npos, and `size()
    // - 1` wraps round to that same value.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line, ended by "\n"
    // Parsing and dumping again must give back the same bytes. As `dump` leaves non-ASCII
    // characters unescaped by default, the password has to stand in the line as plain UTF-8.
    const Json line = Json::parse(text);
    EXPECT_EQ(line.dump() + "\n", text);  // compact
    // The whole object is compared below, so an extra key fails as much as a missing one.
    // "compression" appears only when the request has it, and a stage id only for word and
    // compress.
    Json expected = {{"id", "doc-1"},         {"kind", c.kind},      {"output", sent.output},
                     {"format", sent.format}, {"dpi", sent.dpi},     {"pages", "1-3,5"},
                     {"password", "密码"},    {"path", document_}};
    if (c.compression) expected["compression"] = *c.compression;
    if (c.stage_key) {
      ASSERT_TRUE(line.contains(c.stage_key));
      const std::string stage = line[c.stage_key].get<std::string>();
      // The form of a random (version 4) UUID without its dashes: 12 + 1 + 3 + 1 + 15 = 32 hex
      // digits, with the 13th fixed to 4 and the 17th one of 8, 9, a or b. The value differs on
      // each run, so it is copied into `expected` rather than known beforehand.
      EXPECT_TRUE(std::regex_match(stage, std::regex("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}"))) << stage;
      expected[c.stage_key] = stage;
      const std::string partial = ".vexa-" + stage + ".partial";
      // Shows that the script did make the partial file under this name. Without that, its absence
      // in the next check would prove nothing.
      EXPECT_EQ(read_file(folder_ / "partial-name"), partial + "\n");
      EXPECT_FALSE(fs::exists(folder_ / "out" / partial));
    } else {
      EXPECT_FALSE(fs::exists(folder_ / "partial-name"));
    }
    EXPECT_EQ(line, expected);
  }
}

// A note on disk names the partial file for as long as the converter may be
// writing it, so that a start after a killed host can remove it.
TEST_F(ConversionJobsTest, TheRunningJobsPartialFileIsNotedUntilTheJobHasEnded) {
  converter(R"sh(cat > /dev/null; wait_for release; echo '{"type":"done"}')sh");
  // The fixture does not create the data folder, so writing the note has to.
  const fs::path note = folder_ / "data" / "unfinished-conversion";
  RecordingShell shell;
  ConversionJobs jobs(state_, shell, [this] { return std::expected<fs::path, std::string>(folder_); },
                      [](const fs::path&) -> std::expected<void, std::string> { return {}; }, UnfinishedPartial(note));
  expect_ok(jobs.start_conversion(request("word")));
  // Read with no wait after the start, so the note must be on disk before `start_conversion`
  // returns. The script is held at `wait_for release` meanwhile.
  const std::string noted = read_file(note);
  EXPECT_TRUE(std::regex_match(noted, std::regex(R"(.*/out/\.vexa-[0-9a-f]{32}\.partial)"))) << noted;
  release();
  ASSERT_TRUE(shell.wait_for_idle());
  EXPECT_FALSE(fs::exists(note));

  // Otherwise the second converter would find the old release file and could end by itself before
  // `end_for_exit` is tried on a running job.
  fs::remove(folder_ / "release");
  expect_ok(jobs.start_conversion(request("compress")));
  EXPECT_TRUE(fs::exists(note));
  jobs.end_for_exit();
  EXPECT_FALSE(fs::exists(note));

  // An image export has no partial file, so it must leave no note. The start also shows that the
  // manager accepts a new job after `end_for_exit`.
  release();
  expect_ok(jobs.start_conversion(request("images")));
  ASSERT_TRUE(shell.wait_for_idle());
  EXPECT_FALSE(fs::exists(note));
}

// The script sends three final records and then a progress record. The page must get the progress
// first, then only the "cancelled" record, then idle. The output named by the dropped "done"
// record must not become one that can be opened.
TEST_F(ConversionJobsTest, OfSeveralFinalRecordsOnlyTheLastArrivesAfterTheConverterHasEnded) {
  // The script closes its output before it ends, and marks the moment just
  // before its exit, so a final record sent early shows.
  converter(R"sh(cat >/dev/null
echo '{"type":"done","output":"/nowhere/first.docx"}'
echo '{"type":"error","message":"second"}'
echo '{"type":"cancelled","message":"last"}'
echo '{"type":"progress","message":"after the finals"}'
exec >&-
wait_for release
: > "$D/ended")sh");
  shell_.marker = folder_ / "ended";
  expect_ok(jobs_.start_conversion(request("word")));
  // This record comes after the final ones in the output, so once it arrives the monitor has read
  // them all, and the count of one below shows that it is holding them back.
  ASSERT_TRUE(shell_.wait_for_message("after the finals"));
  // Gives a monitor that sends early the time to do so; a correct one cannot
  // fail because of it.
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(shell_.events().size(), 1u);
  release();
  ASSERT_TRUE(shell_.wait_for_idle());

  const auto events = shell_.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].name, "conversion");
  EXPECT_EQ(events[1].payload, Json({{"type", "cancelled"}, {"message", "last"}}));
  // The script creates the marker as its last step, so its presence shows that the record was sent
  // after the converter had done all its work.
  EXPECT_TRUE(events[1].marker_existed);
  EXPECT_EQ(events[2].name, "conversion-idle");
  EXPECT_EQ(events[2].payload, nullptr);
  EXPECT_TRUE(outputs().empty());
  std::lock_guard lock(state_.job_lock);
  EXPECT_EQ(state_.job, nullptr);
}

// The host supplies the missing final record: compress has a text of its own, the other two kinds
// share one. Although the progress record names an output, none is remembered in these cases.
TEST_F(ConversionJobsTest, AConverterThatEndsWithoutAFinalRecordGetsOneByKind) {
  converter(R"sh(cat >/dev/null
echo '{"type":"progress","output":"'"$D"'/images","completed":1,"total":2}')sh");
  struct Case {
    const char* kind;
    const char* message;
  };
  const Case cases[] = {
      {"compress", "PDF 压缩意外中断，请重试。"},
      {"images", "转换组件意外停止。已完成的图片保留在输出目录。"},
      {"word", "转换组件意外停止。已完成的图片保留在输出目录。"},
  };
  for (const Case& c : cases) {
    RecordingShell shell;
    ConversionJobs jobs(state_, shell, [this] { return std::expected<fs::path, std::string>(folder_); },
                        [](const fs::path&) -> std::expected<void, std::string> { return {}; });
    expect_ok(jobs.start_conversion(request(c.kind)));
    ASSERT_TRUE(shell.wait_for_idle()) << c.kind;
    EXPECT_EQ(shell.final_record(), Json({{"type", "error"}, {"message", c.message}})) << c.kind;
  }
  EXPECT_TRUE(outputs().empty());
}

// A "done" record already read outweighs the cancellation: the kill ends the process, but the page
// still hears of success and the output is remembered. The script never creates report.docx, so
// remembering an output does not depend on the file being there; `open_output` checks that later.
TEST_F(ConversionJobsTest, ADoneRecordSurvivesACancelBeforeTheConverterExits) {
  converter(R"sh(cat >/dev/null
echo '{"type":"done","output":"'"$D"'/out/report.docx"}'
echo '{"type":"progress","message":"finishing"}'
forever)sh");
  expect_ok(jobs_.start_conversion(request("word")));
  // "finishing" follows the "done" record, so waiting for it ensures that record was read before
  // the kill. Cancelling sooner would leave the outcome to chance.
  ASSERT_TRUE(shell_.wait_for_message("finishing"));
  expect_ok(jobs_.cancel_conversion());
  ASSERT_TRUE(shell_.wait_for_idle());
  const std::string output = (folder_ / "out" / "report.docx").string();
  EXPECT_EQ(shell_.final_record(), Json({{"type", "done"}, {"output", output}}));
  EXPECT_EQ(outputs(), std::vector<std::string>{output});
}

// The number of finished images comes from the folder and not from the last progress record: that
// says 4, yet page-1.png to page-5.png give 5. The upper-case ".PNG", the text file and the folder
// named more.png do not count. The total of 10 and the output path do come from the progress
// record.
TEST_F(ConversionJobsTest, ACancelledImageExportCountsItsImagesAndItsFolderCanBeOpened) {
  // Five ".png" files, two other files and a folder that only looks like an image.
  converter(R"sh(cat >/dev/null
mkdir -p "$D/images/more.png"
for n in 1 2 3 4 5; do : > "$D/images/page-$n.png"; done
: > "$D/images/page-6.PNG"; : > "$D/images/notes.txt"
echo '{"type":"progress","output":"'"$D"'/images","completed":4,"total":10}'
forever)sh");
  expect_ok(jobs_.start_conversion(request("images")));
  const std::string images = (folder_ / "images").string();
  // The cancel must not overtake the progress record, since the final record takes its output and
  // total from it.
  ASSERT_TRUE(shell_.wait_for_events(1));
  const auto events = shell_.events();
  EXPECT_EQ(events[0].payload, Json({{"type", "progress"}, {"output", images}, {"completed", 4}, {"total", 10}}));

  expect_ok(jobs_.cancel_conversion());
  ASSERT_TRUE(shell_.wait_for_idle());
  EXPECT_EQ(shell_.final_record(), Json({{"type", "error"},
                                         {"cancelled", true},
                                         {"completed", 5},
                                         {"total", 10},
                                         {"output", images}}));
  EXPECT_EQ(outputs(), std::vector<std::string>{images});
  expect_ok(jobs_.open_output(images, true));
  EXPECT_EQ(opened_, std::vector<fs::path>{images});
}

// The counterpart to the cancelled image export: the progress record and the image on disk look
// the same, but for a word conversion the final record carries only a message, with no counts or
// output, and nothing can be opened afterwards.
TEST_F(ConversionJobsTest, ProgressOfAWordConversionIsPassedOnAndRememberedByNothing) {
  converter(R"sh(cat >/dev/null
mkdir -p "$D/images"; : > "$D/images/page-1.png"
echo '{"type":"progress","output":"'"$D"'/images","completed":1,"total":3,"message":"第 1 页"}'
forever)sh");
  expect_ok(jobs_.start_conversion(request("word")));
  ASSERT_TRUE(shell_.wait_for_message("第 1 页"));
  EXPECT_EQ(shell_.events()[0].payload, Json({{"type", "progress"},
                                              {"output", (folder_ / "images").string()},
                                              {"completed", 1},
                                              {"total", 3},
                                              {"message", "第 1 页"}}));
  expect_ok(jobs_.cancel_conversion());
  ASSERT_TRUE(shell_.wait_for_idle());
  EXPECT_EQ(shell_.final_record(), Json({{"type", "error"}, {"cancelled", true}, {"message", "已取消转换。"}}));
  EXPECT_TRUE(outputs().empty());
}

TEST_F(ConversionJobsTest, ASecondStartWhileOneRunsIsRefusedAndTheFirstRunsOn) {
  converter(R"sh(echo started >> "$D/starts"
cat >/dev/null
echo '{"type":"progress","message":"running"}'
wait_for release
echo '{"type":"done","output":"'"$D"'/out/report.docx"}')sh");
  expect_ok(jobs_.start_conversion(request("word")));
  ASSERT_TRUE(shell_.wait_for_message("running"));
  std::shared_ptr<ConversionJob> first;
  {
    std::lock_guard lock(state_.job_lock);
    // Holding a reference keeps the first job alive, so the comparison of pointers below cannot be
    // fooled by a new job placed at the same address.
    first = state_.job;
  }
  ASSERT_NE(first, nullptr);

  expect_error(jobs_.start_conversion(request("images")), "已有转换正在进行，请等待或取消。");
  {
    std::lock_guard lock(state_.job_lock);
    EXPECT_EQ(state_.job, first);
  }
  EXPECT_FALSE(first->cancelled);
  release();
  ASSERT_TRUE(shell_.wait_for_idle());
  EXPECT_EQ(shell_.final_record(), Json({{"type", "done"}, {"output", (folder_ / "out" / "report.docx").string()}}));
  EXPECT_EQ(read_file(folder_ / "starts"), "started\n");
  // The progress, "done" and idle events of the first job. The refused start is answered through
  // its reply alone and emits nothing.
  EXPECT_EQ(shell_.events().size(), 3u);
}

TEST_F(ConversionJobsTest, TheBridgeRefusesABadRequestBeforeAnyCheck) {
  converter(R"sh(echo started >> "$D/starts")sh");
  CommandBridge bridge;
  add_conversion_commands(bridge, jobs_);
  // With an update running, every request that reached the checks would be
  // answered with the update's text.
  state_.updating = true;
  // The answer is collected in a local vector, so this counts on `dispatch` replying exactly once
  // before it returns.
  auto call = [&](const std::string& body) {
    std::vector<Reply> replies;
    bridge.dispatch("start_conversion", body, [&](Reply reply) { replies.push_back(std::move(reply)); });
    EXPECT_EQ(replies.size(), 1u) << body;
    return replies.empty() ? Reply::fail("no answer") : replies[0];
  };
  struct Case {
    const char* body;
    const char* named;
  };
  // Covers values of the wrong type or range, a missing field, a repeated key, a request that is
  // not an object, and strings with an embedded NUL. `named` is the part that the error text must
  // mention.
  const Case cases[] = {
      {R"({"request":{"id":"doc-1","kind":"images","output":"/o","dpi":-1}})", "request.dpi"},
      {R"({"request":{"id":"doc-1","kind":"images","output":"/o","dpi":1.5}})", "request.dpi"},
      {R"({"request":{"id":"doc-1","kind":"images"}})", "request.output"},
      {R"({"request":{"id":"doc-1","id":"doc-2","kind":"images","output":"/o"}})", "request"},
      {R"({"request":"doc-1"})", "request"},
      // Cut at the NUL, the partial file's name would be the earlier file's.
      {R"({"request":{"id":"doc-1","kind":"word","output":"/o/thesis.docx\u0000/out.docx"}})", "request"},
      {R"({"request":{"id":"doc-1","kind":"images","output":"/o","pages":"1\u0000"}})", "request"},
  };
  for (const Case& c : cases) {
    const Reply reply = call(c.body);
    EXPECT_EQ(reply.kind, Reply::Kind::Error) << c.body;
    EXPECT_NE(reply.error.find(c.named), std::string::npos) << c.body << ": " << reply.error;
    EXPECT_NE(reply.error, "正在安装软件更新，请稍后重试。");
  }
  // The control for the cases above: a well-formed request does reach the checks and gets the
  // update's text.
  expect_error(call(R"({"request":{"id":"doc-1","kind":"images","output":"/o","dpi":150}})"),
               "正在安装软件更新，请稍后重试。");
  EXPECT_FALSE(fs::exists(folder_ / "starts"));
}

// The order is: update running, job running, document known, kind known, converter located,
// converter present, converter started. A check moved ahead of its place would answer with its own
// text in one of the steps.
TEST_F(ConversionJobsTest, StartChecksInItsOrder) {
  converter(R"sh(echo started >> "$D/starts"
cat >/dev/null
echo '{"type":"progress","message":"running"}'
forever)sh");
  expect_ok(jobs_.start_conversion(request("word")));
  ASSERT_TRUE(shell_.wait_for_message("running"));

  // Every later check would fail too; each step removes the reason of one.
  ConvertRequest bad = request("word");
  bad.id = "closed";
  bad.kind = "pdf";
  state_.updating = true;
  expect_error(jobs_.start_conversion(bad), "正在安装软件更新，请稍后重试。");
  state_.updating = false;
  expect_error(jobs_.start_conversion(bad), "已有转换正在进行，请等待或取消。");
  expect_ok(jobs_.cancel_conversion());
  ASSERT_TRUE(shell_.wait_for_idle());

  // Shares the fixture's state but cannot locate the converter, so its error must come before
  // anything is looked up on disk.
  ConversionJobs unlocated(state_, shell_, [] { return std::expected<fs::path, std::string>(std::unexpect, "无处"); },
                           [](const fs::path&) -> std::expected<void, std::string> { return {}; });
  // The file still exists but may not be executed. It therefore passes the check for a missing
  // converter and fails only when started, with EACCES (13).
  fs::permissions(folder_ / "converter" / "vexa-converter", fs::perms::owner_read | fs::perms::owner_write);
  expect_error(jobs_.start_conversion(bad), "请重新选择 PDF 文件。");
  bad.id = "doc-1";
  expect_error(jobs_.start_conversion(bad), "不支持的转换类型。");
  bad.kind = "Word";  // kinds are matched exactly
  expect_error(jobs_.start_conversion(bad), "不支持的转换类型。");
  bad.kind = "word";
  expect_error(unlocated.start_conversion(bad), "无处");
  expect_error(jobs_.start_conversion(bad), "无法启动转换组件：Permission denied (os error 13)");
  fs::remove(folder_ / "converter" / "vexa-converter");
  expect_error(jobs_.start_conversion(bad), "转换组件缺失，请重新安装软件。");

  EXPECT_EQ(read_file(folder_ / "starts"), "started\n");
  std::lock_guard lock(state_.job_lock);
  EXPECT_EQ(state_.job, nullptr);
}

// The script exits without reading its input. A short request could still fit in the pipe's buffer
// and seem to be sent; 4 MiB cannot, so the write must fail with EPIPE (32) once the reader has
// gone. The refusal leaves the job slot empty and emits no event.
TEST_F(ConversionJobsTest, ARequestThatCannotBeWrittenEndsTheConverterAndIsRefused) {
  converter(R"sh(echo $$ > "$D/pid"; exit 0)sh");
  ConvertRequest huge = request("word");
  huge.pages = std::string(4 * 1024 * 1024, '1');  // more than a pipe holds
  expect_error(jobs_.start_conversion(huge), "Broken pipe (os error 32)");
  std::lock_guard lock(state_.job_lock);
  EXPECT_EQ(state_.job, nullptr);
  EXPECT_TRUE(shell_.events().empty());
}

// Text that is not JSON and empty lines are passed over, and a line of more than 20000 bytes must
// arrive whole. The bytes 0xFF 0xFE are not valid UTF-8 and stop the reading, so the "done" record
// after them is never seen and the job ends as an unexpected stop: two progress events, the error
// and idle.
TEST_F(ConversionJobsTest, LinesMayEndInCrLfNonJsonLinesAreSkippedAndInvalidUtf8EndsTheReading) {
  converter(R"sh(cat >/dev/null
printf 'not json\r\n{"type":"progress","n":1}\r\n\r\n'
printf '{"type":"progress","long":"%s"}\n' "$(head -c 20000 /dev/zero | tr '\0' x)"
printf '\377\376\n{"type":"done","output":"/late/report.docx"}\n')sh");
  expect_ok(jobs_.start_conversion(request("word")));
  ASSERT_TRUE(shell_.wait_for_idle());
  const auto events = shell_.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].payload, Json({{"type", "progress"}, {"n", 1}}));
  EXPECT_EQ(events[1].payload.value("long", ""), std::string(20000, 'x'));
  EXPECT_EQ(events[2].payload, Json({{"type", "error"}, {"message", "转换组件意外停止。已完成的图片保留在输出目录。"}}));
  EXPECT_EQ(events[3].name, "conversion-idle");
  EXPECT_TRUE(outputs().empty());
}

TEST_F(ConversionJobsTest, CancelWithoutAJobOrAfterTheConverterEndedChangesNothing) {
  expect_ok(jobs_.cancel_conversion());
  // The converter ends while a child of its own keeps the output open, so the
  // job is still running for the host when the process has already gone.
  converter(R"sh(cat >/dev/null
( wait_for release; echo '{"type":"progress","message":"late"}' ) &
echo $$ > "$D/pid")sh");
  expect_ok(jobs_.start_conversion(request("word")));
  bool ended = false;
  for (auto deadline = std::chrono::steady_clock::now() + kBound; !ended && std::chrono::steady_clock::now() < deadline;) {
    const std::string pid = read_file(folder_ / "pid");
    // Drops the newline that `echo` wrote: "1234\n" leads to /proc/1234/stat.
    const std::string stat = pid.empty() ? "" : read_file("/proc/" + pid.substr(0, pid.size() - 1) + "/stat");
    // The process name stands in parentheses and may contain some itself, so the state letter is
    // found after the last one. In "1234 (vexa-converter) Z ..." the three characters from there
    // are ") Z": the process has ended but has not been reaped.
    const std::size_t name_end = stat.rfind(')');
    ended = name_end != std::string::npos && stat.compare(name_end, 3, ") Z") == 0;
    if (!ended) std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(ended);
  expect_ok(jobs_.cancel_conversion());
  {
    std::lock_guard lock(state_.job_lock);
    ASSERT_NE(state_.job, nullptr);
    // The flag must stay false, or the final record would report a cancellation that did not end
    // the converter.
    EXPECT_FALSE(state_.job->cancelled);
  }
  // Lets the background child finish. That closes the last writing end of the output, so the
  // monitor can stop reading.
  release();
  ASSERT_TRUE(shell_.wait_for_idle());
  EXPECT_EQ(shell_.final_record(),
            Json({{"type", "error"}, {"message", "转换组件意外停止。已完成的图片保留在输出目录。"}}));
}

// With the output closed, the monitor has only the end of the process left to wait for.
// `cancel_conversion` needs `process_lock` to kill it, so the monitor must not hold that lock
// throughout its wait. The cancel runs on a thread of its own so that the test can put a bound on
// it.
TEST_F(ConversionJobsTest, AConverterThatClosedItsOutputButRunsOnCanStillBeCancelled) {
  converter(R"sh(cat >/dev/null
echo '{"type":"progress","message":"closing"}'
exec >&-
forever)sh");
  expect_ok(jobs_.start_conversion(request("word")));
  ASSERT_TRUE(shell_.wait_for_message("closing"));
  // Lets the monitor reach its wait for the process; without this the test
  // only checks less, it cannot fail wrongly.
  std::this_thread::sleep_for(100ms);
  auto cancelled = std::async(std::launch::async, [&] { return jobs_.cancel_conversion(); });
  ASSERT_EQ(cancelled.wait_for(kBound), std::future_status::ready);
  expect_ok(cancelled.get());
  ASSERT_TRUE(shell_.wait_for_idle());
  EXPECT_EQ(shell_.final_record(), Json({{"type", "error"}, {"cancelled", true}, {"message", "已取消转换。"}}));
}

TEST_F(ConversionJobsTest, EndingForExitKillsTheConverterAndDeletesItsPartialFile) {
  converter(R"sh(cat > "$D/request.json"
stage=$(sed -n 's/.*stage_id":"\([0-9a-f]*\)".*/\1/p' "$D/request.json")
: > "$D/out/.vexa-$stage.partial"
echo $$ > "$D/pid"
echo '{"type":"progress","message":"writing"}'
forever)sh");
  expect_ok(jobs_.start_conversion(request("compress")));
  ASSERT_TRUE(shell_.wait_for_message("writing"));
  const Json line = Json::parse(read_file(folder_ / "request.json"));
  const fs::path partial = folder_ / "out" / (".vexa-" + line["stage_id"].get<std::string>() + ".partial");
  // Makes sure there is a file to delete. The script creates it, and writes its pid, before the
  // "writing" record that was waited for.
  ASSERT_TRUE(fs::exists(partial));
  const pid_t pid = std::stoi(read_file(folder_ / "pid"));

  jobs_.end_for_exit();
  EXPECT_FALSE(fs::exists(partial));
  // Signal 0 sends nothing and only asks whether the process exists. A killed process that was not
  // waited for would still be found, so ESRCH shows that `end_for_exit` did both.
  EXPECT_EQ(::kill(pid, 0), -1);  // killed and reaped
  EXPECT_EQ(errno, ESRCH);
  std::lock_guard lock(state_.job_lock);
  EXPECT_EQ(state_.job, nullptr);
}

// Paths are compared as whole paths and not as text: extra slashes and a "." still match, a
// different case or an added suffix does not. A listed folder does not cover the files inside it,
// as Report.docx shows. With `folder` set, a file opens its parent folder and a folder opens
// itself, but the named output must exist even when its parent does.
TEST_F(ConversionJobsTest, OnlyOutputsOfThisRunThatStillExistAreOpened) {
  const fs::path report = folder_ / "out" / "report.docx";
  std::ofstream(report) << "docx";
  {
    std::lock_guard lock(state_.outputs_lock);
    state_.outputs = {report.string(), (folder_ / "out").string(), (folder_ / "out" / "gone.docx").string()};
  }
  const std::string out = (folder_ / "out").string();
  struct Case {
    std::string path;
    bool folder;
    std::optional<fs::path> opened;  // none: refused with `error`
    const char* error;
  };
  const std::vector<Case> cases = {
      {report.string(), false, report, nullptr},
      {report.string(), true, folder_ / "out", nullptr},
      {out, true, out, nullptr},
      {folder_.string() + "//out/./report.docx", false, folder_.string() + "//out/./report.docx", nullptr},
      {folder_.string() + "/out/Report.docx", false, std::nullopt, "只能打开本次转换产生的文件。"},
      {folder_.string() + "/out/report.docx.bak", false, std::nullopt, "只能打开本次转换产生的文件。"},
      {(folder_ / "in.pdf").string(), false, std::nullopt, "只能打开本次转换产生的文件。"},
      {folder_.string() + "/out/gone.docx", false, std::nullopt, "输出文件已移动或删除。"},
      {folder_.string() + "/out/gone.docx", true, std::nullopt, "输出文件已移动或删除。"},
  };
  for (const Case& c : cases) {
    opened_.clear();
    const Reply reply = jobs_.open_output(c.path, c.folder);
    if (c.opened) {
      expect_ok(reply);
      EXPECT_EQ(opened_, std::vector<fs::path>{*c.opened}) << c.path;
    } else {
      expect_error(reply, c.error);
      EXPECT_TRUE(opened_.empty()) << c.path;
    }
  }
  // The opener's error text has to reach the page unchanged.
  open_failure_ = "Failed to find default application for content type ‘inode/directory’";
  expect_error(jobs_.open_output(out, false), *open_failure_);
}

TEST_F(ConversionJobsTest, OpenOutputIsRegisteredWithItsArguments) {
  CommandBridge bridge;
  add_conversion_commands(bridge, jobs_);
  {
    std::lock_guard lock(state_.outputs_lock);
    state_.outputs = {(folder_ / "out").string()};
  }
  std::vector<Reply> replies;
  auto respond = [&](Reply reply) { replies.push_back(std::move(reply)); };
  // The first call must reach the opener. In the second, "yes" is not a boolean, so it is refused
  // with an error naming the argument, and `opened_` keeps its single entry. `cancel_conversion`
  // takes no arguments and accepts an empty body.
  bridge.dispatch("open_output", Json({{"path", (folder_ / "out").string()}, {"folder", true}}).dump(), respond);
  bridge.dispatch("open_output", Json({{"path", (folder_ / "out").string()}, {"folder", "yes"}}).dump(), respond);
  bridge.dispatch("cancel_conversion", "", respond);
  ASSERT_EQ(replies.size(), 3u);
  expect_ok(replies[0]);
  EXPECT_EQ(replies[1].kind, Reply::Kind::Error);
  EXPECT_NE(replies[1].error.find("folder"), std::string::npos);
  expect_ok(replies[2]);
  EXPECT_EQ(opened_, std::vector<fs::path>{folder_ / "out"});
}

}  // namespace
}  // namespace vexa_pdf_reader
