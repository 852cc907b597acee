#include "app/framework/gui/SameFile.h"

#include <QFileInfo>

namespace fw {

namespace {

QString FileKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

bool SameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && FileKey(a) == FileKey(b);
}

} // namespace fw
