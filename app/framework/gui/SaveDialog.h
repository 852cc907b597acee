#pragma once
// Every save dialog of the program adds its file type's extension to a name typed without one,
// as the platform's save dialogs do: "traffic1" in a dialog for serial data analyzer files is
// written as "traffic1.ssf". The extension follows the type the user picks in the dialog.

#include <QString>

class QFileDialog;

namespace fw {

// The extension of a filter's first pattern "*.ext" ("Terminal Files (*.trm);;All Files (*)" ->
// "trm"); "" when it names none ("All Files (*)").
QString FilterSuffix(const QString& filter);

// Makes `dialog` a save dialog that asks before replacing a file and adds an extension to a name
// typed without one: that of the type picked, else `suffix`, else that of its first filter.
void MakeSaveDialog(QFileDialog& dialog, const QString& suffix = {});

} // namespace fw
