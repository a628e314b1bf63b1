// config set: the logger's settings changed as the setup dialog changes them. The settings are
// read, the named ones replaced, the dialog's checks run on the whole page, and WriteInfo goes
// out with every field; the fields not named keep what the logger reported.
#include "uCliCommands.h"

#include "uCliOutput.h"
#include "uCliSession.h"
#include "uCliTexts.h"
#include "uLangIniObj.h"
#include "uWriteInfoCheck.h"

#include <QRegularExpression>

namespace {

// The device page's fields, as the dialog holds them.
struct TSettingsPage
{
    QString Name;
    TWriteInfoTexts Fields;
    int LoopRecord = 0;
    int StartMode = 0;
};

using TField = QString TWriteInfoTexts::*;

struct TNumberKey
{
    const char *Key;
    TField Field;
    EWriteInfoField Which;
    bool Signed; // the field lets "-" in (the temperature limits only)
};

const TNumberKey kNumberKeys[] = {
    {"interval", &TWriteInfoTexts::LogInterval, EWriteInfoField::LogInterval, false},
    {"delay", &TWriteInfoTexts::DelayTimer, EWriteInfoField::DelayTimer, false},
    {"t-high", &TWriteInfoTexts::CH1High, EWriteInfoField::CH1High, true},
    {"t-low", &TWriteInfoTexts::CH1Low, EWriteInfoField::CH1Low, true},
    {"rh-high", &TWriteInfoTexts::CH2High, EWriteInfoField::CH2High, false},
    {"rh-low", &TWriteInfoTexts::CH2Low, EWriteInfoField::CH2Low, false},
};

// The text a field's check shows when it fails (the dialog's message for that field).
QString FieldMessage(EWriteInfoField field)
{
    const TLangIniObj &lang = CliLang();
    switch (field) {
    case EWriteInfoField::LogInterval:
        return lang.logIntervalHint;
    case EWriteInfoField::DelayTimer:
        return lang.delayHint;
    case EWriteInfoField::CH1High:
    case EWriteInfoField::CH1Low:
        return lang.tempRang;
    default:
        return lang.humiRang;
    }
}

// The keys of config get and config set, with their JSON keys and how the logger's settings
// show them (as config set takes them).
struct TSettingKey
{
    const char *Key;
    const char *JsonKey;
};

const TSettingKey kSettingKeys[] = {
    {"name", "logger"},   {"interval", "interval"}, {"delay", "delay"},     {"start", "start"},   {"loop", "loop"},
    {"t-high", "t_high"}, {"t-low", "t_low"},       {"rh-high", "rh_high"}, {"rh-low", "rh_low"},
};

const TSettingKey *FindSetting(const QString &key)
{
    for (const TSettingKey &setting : kSettingKeys)
        if (key == QLatin1String(setting.Key))
            return &setting;
    return nullptr;
}

// A setting's JSON value as config set takes it: loop=on, start=delay, interval=60.
QString SettingText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// A change asked for on the command line.
struct TChange
{
    QString Key;
    QString Value;
};

// The changes of `operands`, or a usage error in *error.
bool ParseChanges(const QStringList &operands, QList<TChange> *changes, QString *error)
{
    QStringList seen;
    for (const QString &operand : operands) {
        const qsizetype eq = operand.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("config set takes KEY=VALUE, not %1").arg(operand);
            return false;
        }
        const TChange change{operand.left(eq), operand.mid(eq + 1)};
        if (!FindSetting(change.Key)) {
            *error = QStringLiteral("unknown setting %1 (name, interval, delay, start, loop, t-high, t-low, rh-high, "
                                    "rh-low)")
                         .arg(change.Key);
            return false;
        }
        if (seen.contains(change.Key)) {
            *error = QStringLiteral("%1 is given twice").arg(change.Key);
            return false;
        }
        seen << change.Key;
        if (change.Key == QLatin1String("start") && change.Value != QLatin1String("nodelay") &&
            change.Value != QLatin1String("delay")) {
            *error = QStringLiteral("start is nodelay or delay, not %1").arg(change.Value);
            return false;
        }
        if (change.Key == QLatin1String("loop") && change.Value != QLatin1String("on") &&
            change.Value != QLatin1String("off")) {
            *error = QStringLiteral("loop is on or off, not %1").arg(change.Value);
            return false;
        }
        *changes << change;
    }
    return true;
}

// Applies the changes to the page. A value the dialog's field would not let in (a letter in a
// number, a sign where none is allowed, a name of other characters) is refused with that
// field's message, as nothing else could have put it there.
bool Apply(const QList<TChange> &changes, TSettingsPage *page, QString *refusal)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    static const QRegularExpression signedDigits(QStringLiteral("^[-0-9]*$"));
    for (const TChange &change : changes) {
        if (change.Key == QLatin1String("name")) {
            if (!IsDeviceNameText(change.Value)) {
                *refusal = CliLang().DeviceNameHint;
                return false;
            }
            page->Name = change.Value;
        } else if (change.Key == QLatin1String("start")) {
            page->StartMode = change.Value == QLatin1String("delay") ? 1 : 0;
        } else if (change.Key == QLatin1String("loop")) {
            page->LoopRecord = change.Value == QLatin1String("on") ? 1 : 0;
        } else {
            for (const TNumberKey &key : kNumberKeys) {
                if (change.Key != QLatin1String(key.Key))
                    continue;
                if (!(key.Signed ? signedDigits : digits).match(change.Value).hasMatch()) {
                    *refusal = FieldMessage(key.Which);
                    return false;
                }
                page->Fields.*key.Field = change.Value;
            }
        }
    }
    return true;
}

// The page's value of a setting, typed as SettingsJson types it.
QJsonValue PageValue(const TSettingsPage &page, const QString &key)
{
    if (key == QLatin1String("name"))
        return page.Name;
    if (key == QLatin1String("start"))
        return page.StartMode == 1 ? QStringLiteral("delay") : QStringLiteral("nodelay");
    if (key == QLatin1String("loop"))
        return page.LoopRecord != 0;
    for (const TNumberKey &number : kNumberKeys)
        if (key == QLatin1String(number.Key))
            return (page.Fields.*number.Field).toInt();
    return QJsonValue();
}

} // namespace

int RunConfigGet(const TCliContext &ctx)
{
    const QString wanted = ctx.Args.Operands.value(0);
    const TSettingKey *only = wanted.isEmpty() ? nullptr : FindSetting(wanted);
    if (!wanted.isEmpty() && !only) {
        PrintMessage(QStringLiteral("zr907: ") + ctx.Texts.Format("usageUnknownSetting", {wanted}));
        return exUsage;
    }
    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    const QJsonObject settings = SettingsJson(session.Driver().Cmd.DeviceInfo);
    if (ctx.Args.Json) {
        QJsonObject document = session.Head();
        for (const TSettingKey &setting : kSettingKeys)
            if (!only || only == &setting)
                document.insert(QLatin1String(setting.JsonKey), settings.value(QLatin1String(setting.JsonKey)));
        PrintJson(document);
    } else if (only) {
        PrintData(Visible(SettingText(settings.value(QLatin1String(only->JsonKey)))) + QLatin1Char('\n'));
    } else {
        QString text;
        for (const TSettingKey &setting : kSettingKeys)
            text += QLatin1String(setting.Key) + QLatin1Char('=') +
                    Visible(SettingText(settings.value(QLatin1String(setting.JsonKey)))) + QLatin1Char('\n');
        PrintData(text);
    }
    return exOk;
}

int RunConfigSet(const TCliContext &ctx)
{
    QList<TChange> changes;
    QString error;
    if (!ParseChanges(ctx.Args.Operands, &changes, &error)) {
        PrintMessage(QStringLiteral("zr907: ") + error);
        return exUsage;
    }

    TCliSession session(ctx);
    if (const int result = session.Open())
        return result;
    THeadlessSetup &setup = session.Host().Setup;
    if (!setup.Info) // an accepted ReadInfo reply always fills it
        return exSoftware;
    const TDeviceInfoTexts &read = *setup.Info;
    TSettingsPage page;
    page.Name = read.UserName.trimmed();
    page.Fields = {read.LogInterval, read.DelayTime, read.Ch1High, read.Ch1Low, read.Ch2High, read.Ch2Low};
    page.LoopRecord = read.LoopRecord ? 1 : 0;
    page.StartMode = read.StartMode == 1 ? 1 : 0;
    const TSettingsPage before = page;
    QString refusal;
    if (!Apply(changes, &page, &refusal)) {
        PrintMessage(refusal);
        return exRefused;
    }

    // The dialog's checks, on the whole page as it would show it.
    const TWriteInfoCheck check = CheckWriteInfo(page.Fields);
    if (!check.Ok) {
        PrintMessage(check.Message(CliLang()));
        return exRefused;
    }

    TExchangeDriver &driver = session.Driver();
    // btnWriteInfo; the driver presses it again to resend, and the checks run again then.
    setup.OnWriteInfo = [&] {
        if (!CheckWriteInfo(page.Fields).Ok)
            return;
        setup.UserName = page.Name;
        const TWriteInfoTexts &f = page.Fields;
        driver.SendWriteInfo(page.Name, f.LogInterval, page.LoopRecord, page.StartMode, f.DelayTimer, f.CH1High,
                             f.CH1Low, f.CH2High, f.CH2Low);
    };
    session.TakeMessages();
    const int result = session.Exchange(pkWriteInfo, [&] {
        setup.OnWriteInfo();
        return driver.Cmd.PendingKind == pkWriteInfo && driver.tmr1.isActive();
    });
    if (result != exOk)
        return result;
    for (const QString &message : session.TakeMessages())
        PrintNote(message);
    if (ctx.Args.Json) {
        // Every setting named, with what the logger held and what it holds now.
        QJsonObject changed;
        for (const TChange &change : changes)
            changed.insert(QLatin1String(FindSetting(change.Key)->JsonKey),
                           QJsonObject{{"old", PageValue(before, change.Key)}, {"new", PageValue(page, change.Key)}});
        QJsonObject document = session.Head();
        document.insert(QStringLiteral("logger"), page.Name);
        document.insert(QStringLiteral("changed"), changed);
        PrintJson(document);
    }
    return result;
}
