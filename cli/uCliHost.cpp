/*
 * Answers the exchange driver's requests for windows without showing any: setup buttons go to the
 * driver or to the session's callback, plain messages are collected, questions get the preset
 * answer, and status changes only call the session's callbacks.
 */
#include "uCliHost.h"

#include "uExchangeDriver.h"

void THeadlessSetup::ShowDeviceInfo(const TDeviceInfoTexts &texts)
{
    Info = texts;
    UserName = texts.UserName;
}

void THeadlessSetup::PressRest()
{
    if (Driver)
        Driver->SendRestoreDefaults();
}

void THeadlessSetup::PressRead()
{
    if (Driver)
        Driver->SendReadInfo();
}

void THeadlessSetup::PressWriteInfo()
{
    if (OnWriteInfo)
        OnWriteInfo();
}

void THeadlessSetup::PressWriteTime()
{
    if (Driver)
        Driver->SendSyncTime();
}

int THeadlessHost::ShowMessageBox(const QString &text, bool withCancel)
{
    if (withCancel)
        return QuestionAnswer;
    Messages << text;
    return 1;
}

void THeadlessHost::ShowStatus(const QString &)
{
    if (OnStatus)
        OnStatus();
}

void THeadlessHost::ShowProgress(const QString &, int)
{
    if (OnStatus)
        OnStatus();
}

void THeadlessHost::HideStatus()
{
    if (OnStatusHidden)
        OnStatusHidden();
}

bool THeadlessHost::ChoosePort(const QStringList &ports, QString *chosen)
{
    // A port that is not in the offered list refuses the choice and leaves *chosen as it was.
    if (!ports.contains(PortChoice))
        return false;
    *chosen = PortChoice;
    return true;
}
