#include "core/port/ReplyReader.h"

#include "core/VQXException.h"
#include "core/analyzer/TrafficLog.h"
#include "core/port/CommPort.h"

namespace {
thread_local int g_garbledReplies = 0;

// Motors answer in printable text ended by a line end.
bool Garbled(const char* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\n' && c != '\t' && c != 0)
            return true;
    }
    return false;
}

// Logs what came and counts a garbled reply.
void Received(const CCommPort& port, const char* bytes, int n)
{
    if (n <= 0)
        return;
    if (Garbled(bytes, n))
        ++g_garbledReplies;
    if (ITrafficLog* log = port.Context().TrafficLog())
        log->LogData(port.id, SDA_LOG_RECEIVED, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(n));
}
} // namespace

int GarbledRepliesRead() { return g_garbledReplies; }

int ReadReplyLine(CCommPort& port, char* buffer, int size, bool stopAtEol, const std::function<bool(char&)>& readChar,
                  uint32_t noReplyData)
{
    if (!buffer || size <= 0)
        throw CVQXException(CVQXException::InvalidData);
    port.SetTimeout(0);
    CIntervalTimer timer;
    timer.Start();
    // A motor that chatters without ending its line cannot hold the reader longer than this.
    const int64_t cutOff = 2 * static_cast<int64_t>(port.totalTimeout);
    int n = 0;
    while (n < size - 1) {
        char c = 0;
        if (!readChar(c)) {
            buffer[n] = 0;
            Received(port, buffer, n);
            throw CVQXException(CVQXException::NoResponse, noReplyData);
        }
        buffer[n++] = c;
        if (stopAtEol && (c == 0 || c == '\n' || c == '\r')) {
            Received(port, buffer, n);
            buffer[n - 1] = 0;
            return n - 1;
        }
        if (static_cast<int64_t>(timer.ElapsedMs()) > cutOff)
            break;
    }
    buffer[n] = 0;
    Received(port, buffer, n);
    return n;
}
