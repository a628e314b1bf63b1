#include "uSerialComPort.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool UserMayUse(const QString &portName)
{
#ifdef Q_OS_UNIX
    const QString path = portName.startsWith(u'/') ? portName : QStringLiteral("/dev/") + portName;
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(portName);
    return true;
#endif
}

} // namespace

TSerialComPort::TSerialComPort(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] { emit RxChar(m_port.bytesAvailable()); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &TSerialComPort::OnError);
}

TSerialComPort::~TSerialComPort()
{
    // Closing from the destructor must not reach a receiver that is being destroyed.
    disconnect(this, nullptr, nullptr, nullptr);
    m_port.close();
}

bool TSerialComPort::Open(const QString &portName)
{
    if (m_port.isOpen())
        return true;
    m_portName = portName;
    const QString canonical = QFileInfo(portName).canonicalFilePath();
    m_port.setPortName(canonical.isEmpty() ? portName : canonical);
    m_port.setBaudRate(QSerialPort::Baud115200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_openError.clear();
    m_openInUse = false;
    if (!m_port.open(QIODevice::ReadWrite)) {
        // The error handler has taken the port's error already; its text is kept there.
        if (m_openError.isEmpty())
            m_openError = m_port.errorString();
        return false;
    }
    // Linux raises DTR and RTS on open; a board that wires either to reset or wake must not be
    // reset by connecting. A pseudo-terminal has no such lines and says so: not an error.
    m_settingLines = true;
    m_port.setDataTerminalReady(false);
    m_port.setRequestToSend(false);
    m_settingLines = false;
    emit AfterOpen();
    return true;
}

void TSerialComPort::Close()
{
    if (!m_port.isOpen())
        return;
    m_port.close();
    emit AfterClose();
}

bool TSerialComPort::IsOpen() const
{
    return m_port.isOpen();
}

QByteArray TSerialComPort::ReadAll()
{
    return m_port.readAll();
}

void TSerialComPort::Purge(bool rx, bool tx)
{
    if (!m_port.isOpen())
        return;
    QSerialPort::Directions dirs;
    if (rx)
        dirs |= QSerialPort::Input;
    if (tx)
        dirs |= QSerialPort::Output;
    m_port.clear(dirs);
    if (rx)
        m_port.readAll(); // what Qt had buffered already
}

void TSerialComPort::WriteByte(uint8_t value)
{
    if (!m_port.isOpen())
        return;
    const char byte = static_cast<char>(value);
    // One write per byte, pushed to the device before the next is queued.
    if (m_port.write(&byte, 1) == 1)
        m_port.flush();
}

void TSerialComPort::OnError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    if (m_settingLines) {
        // A line the device cannot set (a pseudo-terminal has none) does not make the port
        // unusable; a device that is really gone fails its next read or write.
        m_port.clearError();
        return;
    }
    const QString text = m_port.errorString();
    m_port.clearError();
    if (!m_port.isOpen()) {
        // Opening failed. Qt says "permission" both for a port the user may not use and for one
        // that another program holds (its lock file, or the device opened for exclusive use).
        m_openError = text;
        m_openInUse = error == QSerialPort::PermissionError && UserMayUse(m_port.portName());
    }
    const bool gone = error == QSerialPort::ReadError || error == QSerialPort::ResourceError;
    // Qt keeps reporting a vanished device in a tight loop unless the port is closed at once.
    if (gone)
        Close();
    emit Exception(error, text);
    if (gone)
        emit DeviceLost();
}
