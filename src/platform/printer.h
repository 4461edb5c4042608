#pragma once
// The printer as a log destination: raw PC bytes piped to the system's print spooler
// (lpr, else lp). Without a spooler open() fails with the message "no printer spooler",
// so the caller can tell the user and drop the lines.
#include <string>
#include <string_view>

#include "platform/fs.h"

namespace kl {

class PrinterSink {
 public:
  PrinterSink() = default;
  ~PrinterSink();
  PrinterSink(const PrinterSink&) = delete;
  PrinterSink& operator=(const PrinterSink&) = delete;

  // Starts one print job. spooler: a program name to use instead of looking for lpr / lp
  // (it gets the same arguments as lpr).
  IoResult open(const std::string& spooler = {});
  bool isOpen() const { return fd_ >= 0; }
  // Sends the bytes as they are (control codes included).
  IoResult write(std::string_view bytes);
  // Ends the job: waits for the spooler and reports a failing exit status.
  IoResult close();

 private:
  int fd_ = -1;
  int pid_ = -1;
  std::string program_;
};

}  // namespace kl
