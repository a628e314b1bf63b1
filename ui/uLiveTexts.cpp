/*
 * Lists each text of the live window as a key, its English default and the member it fills. The
 * constructor passes itself to SetEnglishTexts, and LoadLiveTexts passes the type and section
 * "live" to LoadSectionTexts. Keys() gives both helpers this table.
 */
#include "uLiveTexts.h"

#include "uSectionTexts.h"

namespace {

using T = TLiveTexts;

// Keys are the names looked up in the language file. The English Readings and Limits keep the %1
// to %4 places that the window fills with arg().
const T::TKey kKeys[] = {
    {"FastReplies", "Fast replies", &T::FastReplies},
    {"LiveReadings", "Live readings", &T::LiveReadings},
    {"Caption", "Live readings", &T::Caption},
    {"Temperature", "Temperature", &T::Temperature},
    {"Humidity", "Humidity", &T::Humidity},
    {"Pressure", "Pressure", &T::Pressure},
    {"DewPoint", "Dew point", &T::DewPoint},
    {"Minimum", "min", &T::Minimum},
    {"Maximum", "max", &T::Maximum},
    {"Interval", "Interval", &T::Interval},
    {"Seconds", " s", &T::Seconds},
    {"Pause", "Pause", &T::Pause},
    {"Resume", "Resume", &T::Resume},
    {"Keep", "Keep as data set", &T::Keep},
    {"Clear", "Start again", &T::Clear},
    {"Waiting", "Waiting for the first reading...", &T::Waiting},
    {"NotLinked", "No logger is connected.", &T::NotLinked},
    {"NoReply", "The logger did not answer; trying again.", &T::NoReply},
    {"Readings", "%1 readings since %2", &T::Readings},
    {"Limits", "Alarm limits: %1 to %2 ℃, %3 to %4 %RH", &T::Limits},
};

} // namespace

std::span<const TLiveTexts::TKey> TLiveTexts::Keys()
{
    return kKeys;
}

TLiveTexts::TLiveTexts()
{
    SetEnglishTexts(this);
}

TLiveTexts LoadLiveTexts(const QString &langFile)
{
    return LoadSectionTexts<TLiveTexts>(langFile, QStringLiteral("live"));
}
