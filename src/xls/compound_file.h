#pragma once

#include <QByteArray>
#include <QString>

// The compound file container (version 3, 512-byte sectors) the legacy binary office formats
// live in, holding one stream under the root. Streams shorter than the mini-stream cutoff are
// padded with zeros up to it, so that no mini stream is needed.
namespace CompoundFile {

// The whole file; empty when the stream is too large for an allocation table listed in the
// header alone (about 6.8 MB).
QByteArray withStream(const QString& name, QByteArray stream);

} // namespace CompoundFile
