// Where the printer stream goes. A file appears only whole: the stream is written to a temporary file
// beside it, which takes the file's name when the job has printed and is removed when it has not.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace host {

class Output {
 public:
  // Opens the stream for `target`: "-" is standard output (refused when it is a terminal); a device,
  // pipe or other special file is written directly; any other name goes through a temporary file
  // beside it. Null with a message when it cannot be opened.
  static std::unique_ptr<Output> open(const std::string& target, std::string& error);
  // Abandons the stream unless it was finished.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The stream the plug-in writes to. Every write goes straight to the file descriptor once the
  // stream's buffer is flushed, and the first failure is kept.
  FILE* stream() const { return stream_; }
  // The system's reason for the first failed write ("No space left on device"), or empty.
  std::string writeError() const;
  uint64_t bytesWritten() const;
  // What to call the output in messages: the file name, or "standard output".
  std::string name() const;

  // Flushes and closes the stream, and gives a temporary file the target's name. False with a
  // message when any step fails; the output is then abandoned.
  bool finish(std::string& error);
  // Closes the stream and removes a temporary file. Says what became of the target, for the user.
  std::string abandon();

  struct Sink;  // the descriptor behind the stream

 private:
  enum class Kind { Temporary, Direct, StandardOutput };
  Output() = default;

  Kind kind_ = Kind::Temporary;
  std::string target_;
  std::string temporary_;
  bool targetExisted_ = false;
  bool closed_ = false;
  FILE* stream_ = nullptr;
  std::unique_ptr<Sink> sink_;
};

}  // namespace host
