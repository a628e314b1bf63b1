#pragma once

#include "uComPortIntf.h"

#include <QObject>
#include <QSerialPort>

// The program's one serial port: 115 200 baud, 8 data bits, no parity, one stop bit, no flow
// control, DTR and RTS low. It hands received bytes on as they come and reports errors as
// signals, never as exceptions.
class TSerialComPort : public QObject, public IComPort
{
    Q_OBJECT
public:
    explicit TSerialComPort(QObject *parent = nullptr);
    ~TSerialComPort() override;

    // Resolves a link to the device it points at before opening (a symlink made by a
    // simulator, or a stable by-id name).
    bool Open(const QString &portName);
    void Close();
    bool IsOpen() const;
    // Why the last Open failed, in the port's own words; empty after a successful one.
    QString OpenErrorText() const { return m_openError; }
    // Whether the last Open failed because another program holds the port: its lock, or the
    // device's exclusive use, refused this one although the user may read and write it.
    bool OpenFailedInUse() const { return m_openInUse; }
    QString PortName() const { return m_portName; }
    QByteArray ReadAll();

    void Purge(bool rx, bool tx) override;
    void WriteByte(uint8_t value) override;

signals:
    void RxChar(qint64 count);
    // A read or resource error means the device is gone; the port is closed already.
    void DeviceLost();
    void Exception(QSerialPort::SerialPortError error, const QString &text);
    void AfterOpen();
    void AfterClose();

private:
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_portName;
    bool m_settingLines = false; // DTR and RTS are being lowered
    QString m_openError;
    bool m_openInUse = false;
};
