#pragma once
// The functions of libxml2 the LIFT reader calls, reached through verbtool's
// module (tools/libraries/) so that only a LIFT import loads libxml2; its
// types and constants come from its headers as they are.
#include <cstddef>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "tools/model/private_module.h"

namespace tools {

inline constexpr const char* kXmlLibrarySymbol = "verbtool_xml_library_v1";

struct XmlLibrary {
  ModuleTableHead head;
  decltype(&xmlNewParserCtxt) new_parser_context;
  decltype(&xmlFreeParserCtxt) free_parser_context;
  decltype(&xmlCtxtReadMemory) read_memory;
  decltype(&xmlCtxtGetLastError) last_error;
  decltype(&xmlFreeDoc) free_doc;
  decltype(&xmlDocGetRootElement) root_element;
  decltype(&xmlGetProp) get_prop;
  decltype(&xmlHasProp) has_prop;
  decltype(&xmlGetLineNo) line_number;
  void (*free)(void* memory);  // xmlFree, for what get_prop returns
};

// The module's table; the module is loaded once, later calls find it.
// Throws ToolError when the module is missing or is not of this build.
const XmlLibrary& LoadXmlLibrary();

}  // namespace tools
