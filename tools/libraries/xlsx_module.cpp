// verbtool-xlsx.so: the module that holds libxlsxwriter and minizip for
// verbtool's xlsx format.  It exports its table and nothing else.
#include "tools/model/xlsx_library.h"

extern "C" {

__attribute__((visibility("default"))) extern const tools::XlsxLibrary verbtool_xlsx_library_v1;
const tools::XlsxLibrary verbtool_xlsx_library_v1 = {
    {VERBED_VERSION, sizeof(tools::XlsxLibrary)},
    unzOpen2_64,
    unzClose,
    unzLocateFile,
    unzGetCurrentFileInfo64,
    unzOpenCurrentFile,
    unzReadCurrentFile,
    unzCloseCurrentFile,
    workbook_new_opt,
    workbook_add_worksheet,
    workbook_add_format,
    workbook_close,
    lxw_workbook_free,
    format_set_bold,
    worksheet_set_column,
    worksheet_write_string,
    worksheet_freeze_panes,
    lxw_strerror,
};

}  // extern "C"
