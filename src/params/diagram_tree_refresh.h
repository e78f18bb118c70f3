#pragma once

class SchemaEditor;

// Brings the whole parameter tree up to date from the document, after the diagram or a
// transfer changed values behind it: display units and reference first, then every row after
// Init and the dependent presentation rules. A value that does not convert is reported with
// the caption of its row, and the refresh goes on.
namespace DiagramTreeRefresh {

void refreshMainTree(SchemaEditor& editor);

} // namespace DiagramTreeRefresh
