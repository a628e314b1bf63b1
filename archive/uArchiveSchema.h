#pragma once

#include <QStringList>

// The archive's schema as numbered migrations: migration n brings a database from version n - 1
// to n. The statements are the same for both engines apart from a few words each writes its own
// way (marked %ID%, %BLOB% and %BIGINT%, filled in by the archive) and the triggers.
QStringList ArchiveMigration(int version, bool postgres);
