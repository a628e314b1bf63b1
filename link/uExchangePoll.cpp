// Live readings: ReadOffset sent between the user's own exchanges, whenever the link is idle.
// A poll is never resent and never shows a message; a request the user makes while one is on
// the wire waits for its reply, which takes a few milliseconds with fast replies and at most
// the 800 ms silence without.
#include "uExchangeDriver.h"

#include "uSysFunc.h"

bool TExchangeDriver::SendPoll()
{
    if (!Linked || !Ready || m_awaitingReply || m_takeEarly.isActive() || m_inDispatch || m_downloadActive ||
        FactorySequenceRunning() || !ComPort1.IsOpen())
        return false;
    RxBuffer.clear();
    if (!Cmd.ReadOffset())
        return false;
    m_pollInFlight = true;
    m_awaitingReply = true;
    m_lastByte.start();
    tmr1.start();
    return true;
}

void TExchangeDriver::FinishPoll()
{
    m_pollInFlight = false;
    Cmd.ReplyText = TextToHex(RxBuffer);
    const bool accepted = Cmd.DecodeReadOffset();
    // The user's request goes first, so a poll started from PollHandled waits for its turn.
    if (m_deferred) {
        const std::function<void()> deferred = std::move(m_deferred);
        m_deferred = nullptr;
        deferred();
    }
    emit PollHandled(accepted);
}
