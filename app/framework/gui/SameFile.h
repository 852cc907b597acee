#pragma once
// Whether two paths name one file, as the windows that show files are looked up: by where the
// paths lead (a relative path, "./", ".." and symbolic links resolved), or, for a file that is
// not there, by the absolute path.

#include <QString>

namespace fw {

// False when either path is empty.
bool SameFile(const QString& a, const QString& b);

} // namespace fw
