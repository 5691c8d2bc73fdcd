// The printer list: what a printer's device says about the machine and queue it prints to, and a
// missing print server, which gives an empty list and its reason at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/lifecycle.hpp"
#include "host/output/journal.hpp"
#include "host/plot/api.h"
#include "host/plot/printers.hpp"
#include "host/win32/api.h"

namespace pixmend::host {
namespace {

TEST(PrinterDevices, NetworkQueuesNameTheirServerAndShare) {
  SystemPrinter p = describePrinter("plotter", "ipp://print-01.example:631/printers/A0-plotter?waitjob=false");
  EXPECT_EQ(p.server, "print-01.example");
  EXPECT_EQ(p.share, "A0-plotter");
  EXPECT_EQ(p.device, "ipp://print-01.example:631/printers/A0-plotter?waitjob=false");
  p = describePrinter("office", "smb://guest:secret@FILESRV/Office%20Laser/");
  EXPECT_EQ(p.server, "FILESRV") << "user and password are not part of the server";
  EXPECT_EQ(p.share, "Office%20Laser");
  p = describePrinter("jet", "socket://[fe80::1]:9100");
  EXPECT_EQ(p.server, "[fe80::1]");
  EXPECT_EQ(p.share, "") << "a raw socket has no queue: the list shows its device";
  p = describePrinter("lpd", "LPD://spool.example/raw");
  EXPECT_EQ(p.server, "spool.example");
  EXPECT_EQ(p.share, "raw");
}

TEST(PrinterDevices, DevicesOfThisMachineHaveNoServer) {
  for (const char* uri : {"usb://Maker/Model?serial=42", "parallel:/dev/lp0", "file:///tmp/out.prn",
                          "ipp://localhost/printers/pdf", "ipp://127.0.0.1:631/printers/x", "", "cups-pdf:/"}) {
    SystemPrinter p = describePrinter("local", uri);
    EXPECT_EQ(p.server, "") << uri;
    EXPECT_EQ(p.share, "") << uri;
    EXPECT_EQ(p.device, uri);
  }
}

TEST(PrinterList, NoPrintServerGivesAnEmptyListAndSaysWhy) {
  resetHost();
  // Port 9 (discard) has no print server: the connection is refused at once.
  const char* old = std::getenv("CUPS_SERVER");
  const std::string saved = old != nullptr ? old : "";
  ::setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  Win32PrinterInfo printers[4];
  EXPECT_EQ(mdlWin32_enumPrinters(printers, 4, WIN32_PRINTER_ENUM_LOCAL | WIN32_PRINTER_ENUM_CONNECTIONS), 0);
  ASSERT_NE(journal().last("win32"), nullptr);
  const std::string text = journal().last("win32")->text;
  EXPECT_TRUE(text.rfind("no printers: ", 0) == 0) << text;
  char name[64] = "stale";
  EXPECT_EQ(mdlPlot_getSystemPrinterName(name, sizeof name), MDLERR_NOSUCHPRINTER);
  EXPECT_STREQ(name, "");
  if (old != nullptr) {
    ::setenv("CUPS_SERVER", saved.c_str(), 1);
  } else {
    ::unsetenv("CUPS_SERVER");
  }
  resetHost();
}

}  // namespace
}  // namespace pixmend::host
