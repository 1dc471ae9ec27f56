/*
 * Splits at the ASCII comma only; the order of the names and any repeated names are kept.
 */
#include "data/models/spec_names.h"

#include <QStringList>

QString specNamesText(const QString &commaSeparated)
{
    QStringList names;
    const QStringList pieces = commaSeparated.split(u',');
    for (const QString &piece : pieces) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names.join(QStringLiteral(" · "));
}
