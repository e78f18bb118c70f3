#include "params/editor_context.h"

#include "core/schema_document.h"

int EditorContext::activeSet() const {
    return doc ? doc->currParamSet() : 0;
}

QString EditorContext::activeName(const QString& base) const {
    return base + QString::number(activeSet());
}

int EditorContext::powerSize() const {
    return doc ? doc->powerSize() : 0;
}
