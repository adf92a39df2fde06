#pragma once
// What the xlsx format takes from libxlsxwriter (the workbook written) and
// minizip (the workbook unpacked), reached through verbtool's module
// verbtool-xlsx.so (tools/libraries/) so that only an xlsx export or import
// loads them and what they bring (OpenSSL's libcrypto, whose start-up alone
// took longer than the rest of a run that reads nothing).
#include <cstddef>

#include <unzip.h>
#include <xlsxwriter.h>

#include "tools/model/private_module.h"

namespace tools {

inline constexpr const char* kXlsxModule = "verbtool-xlsx.so";
inline constexpr const char* kXlsxLibrarySymbol = "verbtool_xlsx_library_v1";

struct XlsxLibrary {
  ModuleTableHead head;
  // minizip
  decltype(&unzOpen2_64) open;
  decltype(&unzClose) close;
  decltype(&unzLocateFile) locate_file;
  decltype(&unzGetCurrentFileInfo64) current_file_info;
  decltype(&unzOpenCurrentFile) open_current_file;
  decltype(&unzReadCurrentFile) read_current_file;
  decltype(&unzCloseCurrentFile) close_current_file;
  // libxlsxwriter
  decltype(&workbook_new_opt) new_workbook;
  decltype(&workbook_add_worksheet) add_worksheet;
  decltype(&workbook_add_format) add_format;
  decltype(&workbook_close) close_workbook;
  decltype(&lxw_workbook_free) free_workbook;
  decltype(&format_set_bold) set_bold;
  decltype(&worksheet_set_column) set_column;
  decltype(&worksheet_write_string) write_string;
  decltype(&worksheet_freeze_panes) freeze_panes;
  decltype(&lxw_strerror) error_text;
};

// The module's table; the module is loaded once, later calls find it.
// Throws ToolError when the module is missing or is not of this build.
const XlsxLibrary& LoadXlsxLibrary();

}  // namespace tools
