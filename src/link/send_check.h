#pragma once

#include "core/schema_types.h"

#include <QString>

class SchemaDocument;
class TemplateLimits;
struct RegisterRow;

// Whether a value of the document may go to the drive. Nothing is sent that the drive would
// read back as another number (cut to its register, nan or infinity) or that lies outside the
// limits the schema gives its row: such a value is refused, and the caller names it.
namespace SendCheck {

// Why the document's value of this row cannot be sent, or an empty text when it can. lowRow
// is the low word's row of a 32-bit pair (null for a single register); schemaType selects the
// speeds a SIO drive keeps four times coarser. A row the document does not hold is not
// checked here (a block write leaves it out). With the limits of the schema's template (may be
// null), a value must fit the tighter of the file's and the template's limits and the
// template's list of choices as well.
QString refusal(const SchemaDocument& doc, const RegisterRow& row, const RegisterRow* lowRow,
                SchemaType schemaType, const TemplateLimits* limits = nullptr);

// Why the document's value of a bit cannot be sent (it is not 0 or 1); empty when it can or
// the document does not hold it.
QString bitRefusal(const SchemaDocument& doc, const QString& name);

// The message of a single write that was refused.
QString refusedWriteText(const QString& name, const QString& why);
// The end of a transfer that left values out.
QString notSentText(const QStringList& names);
// The end of a block transfer that kept the drive's values of parameters the file lacks.
QString notInFileText(const QStringList& names);

} // namespace SendCheck
