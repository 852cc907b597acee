#include "app/framework/gui/SaveDialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace fw {

QString FilterSuffix(const QString& filter)
{
    // The first "*.ext" of the first filter that names one; a pattern with wildcards in its
    // extension ("*.tq?") names none.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)(?=[\\s;)]|$)"));
    for (const QString& part : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = pattern.match(part);
        if (m.hasMatch())
            return m.captured(1);
    }
    return {};
}

void MakeSaveDialog(QFileDialog& dialog, const QString& suffix)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    const QString type = suffix.isEmpty() ? FilterSuffix(dialog.nameFilters().join(QStringLiteral(";;"))) : suffix;
    dialog.setDefaultSuffix(type);
    // Picking another type in the dialog makes its extension the one added ("All Files": the
    // dialog's own type).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, type](const QString& filter) {
        const QString picked = FilterSuffix(filter);
        dialog.setDefaultSuffix(picked.isEmpty() ? type : picked);
    });
}

} // namespace fw
