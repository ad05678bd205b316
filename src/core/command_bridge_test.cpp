/*
 * Sends raw JSON bodies through CommandBridge::dispatch and checks the replies, so argument
 * decoding, refusal texts and delivery are tested together. The fixture's handlers decode their
 * arguments first and set `ran` only afterwards, which lets a test tell a refused call from one
 * whose command ran. Refusals come from a table of command, body and exact text. Accepted limits,
 * late answers and raw bodies have tests of their own.
 */
#include "core/command_bridge.h"

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

// Answers the call synchronously and returns the reply.
Reply call(const CommandBridge& bridge, std::string_view name, std::string_view body) {
  // This placeholder is what the caller gets back if nothing answers. The count fails the test for
  // a missing answer as well as for a second one. The callback refers to these locals, so only
  // commands that answer before dispatch returns may be called this way.
  Reply answer = Reply::fail("no answer");
  int answers = 0;
  bridge.dispatch(name, std::string(body), [&](Reply reply) {
    answer = std::move(reply);
    ++answers;
  });
  EXPECT_EQ(answers, 1);
  return answer;
}

class ArgumentDecoding : public testing::Test {
 protected:
  void SetUp() override {
    bridge.add("read", [this](const Args& args, Respond respond) {
      // The braces evaluate left to right, so `offset` is judged before `count`, and a refusal
      // throws before `ran` is set.
      ResultJson result = {{"offset", args.unsigned64("offset")}, {"count", args.unsigned32("count")}};
      ran = true;
      respond(Reply::ok(std::move(result)));
    });
    bridge.add("named", [this](const Args& args, Respond respond) {
      ResultJson result = {{"path", args.string("path")}, {"flag", args.boolean("flag")}};
      ran = true;
      respond(Reply::ok(std::move(result)));
    });
    bridge.add("nested", [this](const Args& args, Respond respond) {
      ResultJson request = args.object("request");
      ran = true;
      respond(Reply::ok(std::move(request)));
    });
  }
  CommandBridge bridge;
  bool ran = false;
};

// `text` is the whole reply, so a change of wording in core/messages.h must be repeated in the
// table below.
struct RefusedCase {
  const char* command;
  const char* body;
  const char* text;
};

// Each case gets a fresh fixture, so `ran` starts false every time.
class RefusedArguments : public ArgumentDecoding, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArguments, AreAnsweredByTheBridgeWithoutRunningTheCommand) {
  const Reply reply = call(bridge, GetParam().command, GetParam().body);
  EXPECT_EQ(reply.kind, Reply::Kind::Error);
  EXPECT_EQ(reply.error, GetParam().text);
  EXPECT_FALSE(ran);
}

// 1.0 and 1e3 are whole numbers but parse as floats, and so does 18446744073709551616 (2^64), one
// past the 64-bit range. 4294967296 (2^32) does pass the 64-bit reader and fails only the 32-bit
// limit. A repeated key or a NUL deep inside `request` is charged to `request` itself. The last
// body is cut off, and gets the same text as an array.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArguments,
    testing::Values(RefusedCase{"read", R"({"offset":-1,"count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":1.5,"count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":1.0,"count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":1e3,"count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":"7","count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":18446744073709551616,"count":1})", "命令 read 的参数 offset 无效"},
                    RefusedCase{"read", R"({"offset":0,"count":4294967296})", "命令 read 的参数 count 无效"},
                    RefusedCase{"read", R"({"offset":0})", "命令 read 缺少参数 count"},
                    RefusedCase{"named", R"({"path":null,"flag":true})", "命令 named 的参数 path 无效"},
                    RefusedCase{"named", R"({"path":"a","flag":1})", "命令 named 的参数 flag 无效"},
                    RefusedCase{"named", R"({"flag":true})", "命令 named 缺少参数 path"},
                    RefusedCase{"named", R"({"path":"a","path":"b","flag":true})", "命令 named 的参数 path 无效"},
                    RefusedCase{"nested", R"({"request":[1]})", "命令 nested 的参数 request 无效"},
                    RefusedCase{"nested", R"({"request":{"id":"a","id":"b"}})", "命令 nested 的参数 request 无效"},
                    RefusedCase{"named", R"({"path":"/d/a.pdf\u0000.txt","flag":true})", "命令 named 的参数 path 无效"},
                    RefusedCase{"named", R"({"path":"\u0000","flag":true})", "命令 named 的参数 path 无效"},
                    RefusedCase{"nested", R"({"request":{"output":"/d/thesis.docx\u0000/out.docx"}})",
                                "命令 nested 的参数 request 无效"},
                    RefusedCase{"nested", R"({"request":{"pages":["\u0000"]}})", "命令 nested 的参数 request 无效"},
                    RefusedCase{"nested", R"([1,2])", "命令 nested 的参数必须是一个 JSON 对象"},
                    RefusedCase{"nested", R"({"request":)", "命令 nested 的参数必须是一个 JSON 对象"}));

// These are 2^64 - 1 and 2^32 - 1, the largest values the two readers take.
TEST_F(ArgumentDecoding, AcceptsTheLimitsAndIgnoresUnknownKeys) {
  const Reply reply = call(bridge, "read", R"({"offset":18446744073709551615,"count":4294967295,"extra":[1,{}]})");
  ASSERT_EQ(reply.kind, Reply::Kind::Value);
  EXPECT_EQ(reply.value["offset"].get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_EQ(reply.value["count"].get<std::uint32_t>(), 4294967295u);
}

// The repeat is noted against `other`. Refused keys are looked up only when a handler asks for
// that argument, and this one never does.
TEST_F(ArgumentDecoding, RepeatedKeysInsideOtherArgumentsDoNotTaintTheRest) {
  const Reply reply = call(bridge, "named", R"({"path":"a","flag":false,"other":{"k":1,"k":2}})");
  ASSERT_EQ(reply.kind, Reply::Kind::Value);
  EXPECT_EQ(reply.value["path"], "a");
}

TEST_F(ArgumentDecoding, ANulInsideOtherArgumentsDoesNotTaintTheRestAndOtherControlsPass) {
  const Reply reply = call(bridge, "named", R"({"path":"a\u0001\u001f","flag":false,"other":"\u0000"})");
  ASSERT_EQ(reply.kind, Reply::Kind::Value);
  EXPECT_EQ(reply.value["path"], "a\x01\x1f");
}

// An empty body becomes {} before the parser sees it. The unknown name is answered by dispatch
// itself.
TEST_F(ArgumentDecoding, EmptyBodyIsAnEmptyArgumentObject) {
  bridge.add("none", [](const Args&, Respond respond) { respond(Reply::ok(true)); });
  EXPECT_EQ(call(bridge, "none", "").value, true);
  EXPECT_EQ(call(bridge, "missing", "{}").error, "未知命令 missing");
}

// The handler moves the responder out and returns without answering, as a worker-based command
// would. The bridge must not fill in an answer of its own in the meantime.
TEST_F(ArgumentDecoding, LaterAnswersAreDeliveredOnce) {
  Respond kept;
  bridge.add("later", [&kept](const Args&, Respond respond) { kept = std::move(respond); });
  int answers = 0;
  bridge.dispatch("later", "{}", [&](Reply) { ++answers; });
  EXPECT_EQ(answers, 0);
  kept(Reply::ok());
  EXPECT_EQ(answers, 1);
}

TEST_F(ArgumentDecoding, ABodyHandlerReceivesTheBodyAsItCame) {
  std::string received;
  bridge.add_body_handler("raw", [&received](std::string body, Respond respond) {
    received = std::move(body);
    respond(Reply::ok());
  });
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL, where a plain literal would end the string there. The
  // text after the object and the byte 0xff would make the argument parser reject this body, so
  // equality shows that it was bypassed.
  const std::string body = "{\"sheets\":[]}\n\x89PNG\0\xff"s;
  EXPECT_EQ(call(bridge, "raw", body).kind, Reply::Kind::Value);
  EXPECT_EQ(received, body);
}

}  // namespace
}  // namespace vexa_pdf_reader
