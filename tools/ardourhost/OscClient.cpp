#include "tools/ardourhost/OscClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // OSC strings end with a zero byte and are padded with zeros to a multiple of four.
    void appendPadded (std::vector<char>& packet, const std::string& text)
    {
        packet.insert (packet.end(), text.begin(), text.end());
        const auto zeros = 4 - text.size() % 4;
        packet.insert (packet.end(), zeros, '\0');
    }

    // The padded string at offset, or nothing when the packet ends first; offset moves past it.
    std::optional<std::string> readPadded (const std::vector<char>& packet, size_t& offset)
    {
        const auto start = offset;
        while (offset < packet.size() && packet[offset] != '\0')
            ++offset;
        if (offset >= packet.size())
            return std::nullopt;
        std::string text (packet.begin() + (long) start, packet.begin() + (long) offset);
        offset = start + (text.size() / 4 + 1) * 4;
        return text;
    }

    template <typename Value>
    std::optional<Value> readBigEndian (const std::vector<char>& packet, size_t offset)
    {
        if (offset + sizeof (Value) > packet.size())
            return std::nullopt;
        unsigned char bytes[sizeof (Value)];
        for (size_t i = 0; i < sizeof (Value); ++i)
            bytes[i] = (unsigned char) packet[offset + sizeof (Value) - 1 - i];
        Value value;
        std::memcpy (&value, bytes, sizeof (Value));
        return value;
    }

    sockaddr_in loopback (int port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((std::uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return address;
    }
}

OscClient::OscClient (int port)
    : serverPort (port)
{
    socketFd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return;

    auto own = loopback (0);
    if (::bind (socketFd, reinterpret_cast<const sockaddr*> (&own), sizeof (own)) != 0)
    {
        ::close (socketFd);
        socketFd = -1;
    }
}

OscClient::~OscClient()
{
    if (socketFd >= 0)
        ::close (socketFd);
}

bool OscClient::send (const std::string& address)
{
    if (socketFd < 0)
        return false;

    std::vector<char> packet;
    appendPadded (packet, address);
    appendPadded (packet, ",");
    const auto server = loopback (serverPort);
    return ::sendto (socketFd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*> (&server),
                     sizeof (server)) == (ssize_t) packet.size();
}

std::optional<double> OscClient::query (const std::string& address, int timeoutMs)
{
    if (! send (address))
        return std::nullopt;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    std::vector<char> packet (1024);

    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return std::nullopt;

        pollfd readable { socketFd, POLLIN, 0 };
        if (::poll (&readable, 1, (int) left) <= 0)
            continue;

        const auto size = ::recv (socketFd, packet.data(), packet.size(), 0);
        if (size <= 0)
            continue;

        const std::vector<char> received (packet.begin(), packet.begin() + size);
        size_t offset = 0;
        const auto replyAddress = readPadded (received, offset);
        const auto types = readPadded (received, offset);
        if (! replyAddress || ! types || *replyAddress != address || types->size() < 2)
            continue;

        switch ((*types)[1])
        {
            case 'i': if (auto v = readBigEndian<std::int32_t> (received, offset)) return (double) *v; break;
            case 'f': if (auto v = readBigEndian<float> (received, offset)) return (double) *v; break;
            case 'd': if (auto v = readBigEndian<double> (received, offset)) return *v; break;
            case 'h': if (auto v = readBigEndian<std::int64_t> (received, offset)) return (double) *v; break;
            default: break;
        }
    }
}

int OscClient::findFreePort()
{
    const int probe = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return -1;

    auto address = loopback (0);
    socklen_t length = sizeof (address);
    int port = -1;
    if (::bind (probe, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
        && ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length) == 0)
        port = ntohs (address.sin_port);
    ::close (probe);
    return port;
}
