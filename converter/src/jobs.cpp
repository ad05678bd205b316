/*
 * Turns one line of input into one final record. The line is decoded into a request, its kind
 * picks the job, and the job's returned value goes to the reporter as the result. Failures travel
 * up as exceptions to run_request, where each type is mapped to the text the user sees.
 */
#include "jobs.hpp"

#include <new>
#include <string>

#include "compress_job.hpp"
#include "images_job.hpp"
#include "messages.hpp"
#include "mupdf.hpp"
#include "request.hpp"
#include "word/job.hpp"

namespace vexa {
namespace {

json run_job(const Request& request, Reporter& reporter) {
  switch (request.kind) {
    case JobKind::Images:
      return run_images(request, reporter);
    case JobKind::Word:
      return run_word(request, reporter);
    case JobKind::Compress:
      return run_compress(request, reporter);
  }
  // Reached only when kind holds none of the listed values; run_request then reports it like any
  // other JobError.
  throw JobError(msg::kBadRequest);
}

}  // namespace

void run_request(std::string_view line, Reporter& reporter) {
  try {
    Request request = decode_request(line);
    reporter.finish(run_job(request, reporter));
  } catch (const RequestError& error) {
    reporter.finish(error_record(msg::kBadRequest, {{"detail", error.what()}}));
  } catch (const UnknownKind&) {
    reporter.finish(error_record("不支持的转换类型。"));
  } catch (const JobError& error) {
    reporter.finish(error_record(error.what(), error.extra));
  } catch (const std::bad_alloc&) {
    reporter.finish(error_record(msg::kOutOfMemory));
  } catch (const mu::Failure& failure) {
    // Failure has no base class, so the std::exception handler below would not catch it.
    reporter.finish(error_record(failure.memory ? msg::kOutOfMemory : msg::kDamaged));
  } catch (const std::exception&) {
    reporter.finish(error_record(msg::kDamaged));
  }
}

void run_converter(std::FILE* in, Reporter& reporter) {
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  // A line ended by CR LF still carries its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  run_request(line, reporter);
}

}  // namespace vexa
