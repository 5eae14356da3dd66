#pragma once

// A minimal Open Sound Control client over UDP on the loopback interface: it sends messages
// without arguments to a program that listens for OSC (Ardour's control surface) and reads
// the one-number answers that some of them get, sent back to this client's own port.
//
// One thread.

#include <optional>
#include <string>

class OscClient
{
public:
    // A client of the server on 127.0.0.1 at this port; isOpen() says whether the socket opened.
    explicit OscClient (int serverPort);
    ~OscClient();

    bool isOpen() const noexcept { return socketFd >= 0; }

    // Sends the message (an address such as "/transport_speed", no arguments).
    bool send (const std::string& address);
    // Sends the message and waits, up to the timeout, for an answer to the same address that
    // carries one number (int32, int64, float or double); nothing when none came.
    std::optional<double> query (const std::string& address, int timeoutMs);

    // A UDP port on the loopback interface that nothing listens on at this moment.
    static int findFreePort();

private:
    int socketFd = -1;
    int serverPort;

    OscClient (const OscClient&) = delete;
    OscClient& operator= (const OscClient&) = delete;
};
