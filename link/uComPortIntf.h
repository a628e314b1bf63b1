#pragma once

#include <cstdint>

// What the command set needs of a serial port. The program's one implementation wraps
// QSerialPort; tests put a recorder in its place to see the exact bytes.
class IComPort
{
public:
    virtual ~IComPort() = default;
    // Discards what is waiting in the receive and/or the transmit buffer.
    virtual void Purge(bool rx, bool tx) = 0;
    // Sends one byte and returns once it has been handed to the device. Errors are reported by
    // the port's own error signal, not here.
    virtual void WriteByte(uint8_t value) = 0;
};
