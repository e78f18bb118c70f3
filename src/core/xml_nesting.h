#pragma once

#include <QByteArray>
#include <QString>

// A look at how deep the elements of an XML text go, before anything builds a document of it.
// The document model and its writer recurse once per level, so a file nested thousands of
// levels deep takes seconds to read and overflows the stack when it is written back.
namespace XmlNesting {

// Deeper than any system or schema file has a reason to be (a schema goes three levels deep,
// NodesMaxList four), yet far below what the document model can take.
constexpr int MaxDepth = 32;

// False, with *error naming the line, when an element lies deeper than maxDepth levels (the
// document element is level 1). Malformed XML is left to the real reader: true.
bool withinBound(const QByteArray& data, int maxDepth = MaxDepth, QString* error = nullptr);

} // namespace XmlNesting
