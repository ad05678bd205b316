// The partial file of the running Word or compression job, noted on disk
// while the job runs. A host that is killed has no exit handler to remove the
// file; the next start finds the note and removes what it names.
#pragma once

#include <filesystem>
#include <optional>

namespace vexa_pdf_reader {

class UnfinishedPartial {
 public:
  // `note_file`: where the note lives; none keeps no note.
  explicit UnfinishedPartial(std::optional<std::filesystem::path> note_file = std::nullopt);

  // Before the converter may create `partial`. Failures are ignored: the
  // note only serves a later clean-up.
  void note(const std::filesystem::path& partial) const;
  // Once the job has ended and its partial file has been removed.
  void forget() const;
  // At start-up, while no job can run: removes the file a note names, if it
  // still is a converter's partial file (a regular file with such a name),
  // then the note. Every failure is ignored.
  void remove_left_behind() const;

 private:
  std::optional<std::filesystem::path> note_file_;
};

}  // namespace vexa_pdf_reader
