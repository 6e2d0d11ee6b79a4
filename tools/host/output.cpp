#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace host {

// The file descriptor behind the plug-in's stream, with what happened to the writes.
struct Output::Sink {
  int fd = -1;
  bool ownsFd = true;
  int error = 0;  // errno of the first failed write
  uint64_t bytes = 0;
};

namespace {

// An interrupted job must not leave its temporary file behind. The signal handler can reach only
// static storage, so the name of the one temporary file a run writes is kept here.
char pendingTemporary[PATH_MAX];
volatile sig_atomic_t pending = 0;

void removePendingAndDie(int signal) {
  if (pending) unlink(pendingTemporary);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void watchTemporary(const std::string& path) {
  if (path.size() >= sizeof pendingTemporary) return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
  pending = 1;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, removePendingAndDie);
}

void forgetTemporary() { pending = 0; }

ssize_t sinkWrite(void* cookie, const char* data, size_t size) {
  auto* sink = static_cast<Output::Sink*>(cookie);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(sink->fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!sink->error) sink->error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  sink->bytes += done;
  return static_cast<ssize_t>(done);  // short: the stream records an error
}

int sinkClose(void* cookie) {
  auto* sink = static_cast<Output::Sink*>(cookie);
  if (!sink->ownsFd || sink->fd < 0) return 0;
  const int r = ::close(sink->fd);
  if (r != 0 && !sink->error) sink->error = errno;
  sink->fd = -1;
  return r;
}

FILE* streamOver(Output::Sink* sink) {
  cookie_io_functions_t io{};
  io.write = sinkWrite;
  io.close = sinkClose;
  return fopencookie(sink, "w", io);
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::unique_ptr<Output> Output::open(const std::string& target, std::string& error) {
  std::unique_ptr<Output> out(new Output);
  out->sink_.reset(new Sink);
  Sink& sink = *out->sink_;
  out->target_ = target;
  if (target == "-") {
    if (isatty(STDOUT_FILENO)) {
      error = "standard output is a terminal: redirect it to a file or a program, or name a file with -o";
      return nullptr;
    }
    out->kind_ = Kind::StandardOutput;
    sink.fd = STDOUT_FILENO;
    sink.ownsFd = false;
  } else {
    std::string file = target;
    struct stat st {};
    if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // Replace the file the link names, not the link.
      if (char* real = realpath(file.c_str(), nullptr)) {
        file = real;
        std::free(real);
      }
    }
    const bool exists = stat(file.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
      error = "cannot create " + target + ": it is a directory";
      return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
      // A device or a pipe cannot be replaced; it takes the stream as it comes.
      out->kind_ = Kind::Direct;
      sink.fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
      if (sink.fd < 0) {
        error = "cannot open " + target + ": " + std::strerror(errno);
        return nullptr;
      }
    } else {
      out->kind_ = Kind::Temporary;
      out->targetExisted_ = exists;
      out->target_ = file;
      std::string name = file + ".part-XXXXXX";
      sink.fd = mkostemp(&name[0], O_CLOEXEC);
      if (sink.fd < 0) {
        const int why = errno;
        error = "cannot create " + target + ": " + std::strerror(why);
        if (why != ENOENT) error += " (a temporary file in " + directoryOf(file) + " is needed)";
        return nullptr;
      }
      out->temporary_ = name;
      watchTemporary(name);
      // The file gets the permissions of the one it replaces, or those a new file would get.
      mode_t mode = st.st_mode & 07777;
      if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
      }
      fchmod(sink.fd, mode);
    }
  }
  out->stream_ = streamOver(&sink);
  if (!out->stream_) {
    error = "cannot open " + out->name() + ": " + std::strerror(errno);
    return nullptr;  // the destructor removes the temporary file and closes the descriptor
  }
  return out;
}

Output::~Output() {
  if (!closed_) abandon();
  if (sink_ && sink_->ownsFd && sink_->fd >= 0) ::close(sink_->fd);
}

std::string Output::writeError() const { return sink_->error ? std::strerror(sink_->error) : std::string(); }

uint64_t Output::bytesWritten() const { return sink_->bytes; }

std::string Output::name() const { return kind_ == Kind::StandardOutput ? "standard output" : target_; }

bool Output::finish(std::string& error) {
  bool ok = std::fflush(stream_) == 0 && !sink_->error;
  // The name must not appear before the bytes are on the disk.
  if (ok && kind_ == Kind::Temporary && fsync(sink_->fd) != 0) {
    sink_->error = errno;
    ok = false;
  }
  const bool closedOk = std::fclose(stream_) == 0;
  stream_ = nullptr;
  closed_ = true;
  if (!ok || !closedOk || sink_->error) {
    error = "cannot write to " + name() + ": " + (sink_->error ? writeError() : std::string("write failed"));
    if (!temporary_.empty()) unlink(temporary_.c_str());
    forgetTemporary();
    return false;
  }
  if (kind_ == Kind::Temporary && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = "cannot rename " + temporary_ + " to " + target_ + ": " + std::strerror(errno);
    unlink(temporary_.c_str());
    forgetTemporary();
    return false;
  }
  forgetTemporary();
  return true;
}

std::string Output::abandon() {
  if (!closed_) {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    closed_ = true;
  }
  switch (kind_) {
    case Kind::Temporary:
      if (!temporary_.empty()) unlink(temporary_.c_str());
      forgetTemporary();
      return targetExisted_ ? "the earlier " + target_ + " is left as it was" : "no " + target_ + " was written";
    case Kind::Direct:
    case Kind::StandardOutput:
      return sink_->bytes == 0 ? "nothing was written to " + name() : "the output to " + name() + " is incomplete";
  }
  return std::string();
}

}  // namespace host
