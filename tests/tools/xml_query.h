#pragma once
// Reading exported XML and HTML back in tests: an owned libxml2 document
// and the texts an XPath expression selects.
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <string>
#include <vector>

namespace tools_test {

struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The texts that an XPath expression selects, in document order.
inline std::vector<std::string> Select(xmlDocPtr doc, const char* path) {
  std::vector<std::string> out;
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc),
                                                                          xmlXPathFreeContext);
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context.get()), xmlXPathFreeObject);
  if (!result || result->nodesetval == nullptr) return out;
  for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
    xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
    out.emplace_back(text == nullptr ? "" : reinterpret_cast<const char*>(text));
    xmlFree(text);
  }
  return out;
}

}  // namespace tools_test
