/*
 * Picks the store: the trimmed PHONEBOOK_DATABASE variable, else the trimmed `database` setting of
 * the user's configuration file, else dbphone.mdb; a blank value counts as unset.
 */
#include "data/StoreLocation.h"

#include "data/Schema.h"

#include <QDir>
#include <QSettings>

namespace StoreLocation {

QString chosen()
{
    const QString fromEnvironment = qEnvironmentVariable("PHONEBOOK_DATABASE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(QDir::homePath() + QStringLiteral("/.config/phonebook/phonebook.conf"),
                             QSettings::IniFormat);
    const QString fromSettings = settings.value(QStringLiteral("database")).toString().trimmed();
    return fromSettings.isEmpty() ? Schema::DatabaseFileName : fromSettings;
}

} // namespace StoreLocation
