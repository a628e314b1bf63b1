#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 of a set's bytes as lowercase hex. OpenSSL's digest uses the processor's SHA
// instructions where it has them: several times faster than QCryptographicHash on a 3 MB set,
// which is most of what storing a download costs.
QString Sha256Hex(const QByteArray &bytes);
