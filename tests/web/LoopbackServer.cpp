#include "LoopbackServer.h"

#include "tests/support/MessageLoop.h"

#include <cstdlib>
#include <string>

#if ! defined (OSTREL_LOOPBACK_SERVER) || ! defined (OSTREL_PYTHON3)
 #error "OSTREL_LOOPBACK_SERVER and OSTREL_PYTHON3 come from tests/CMakeLists.txt"
#endif

namespace
{
    // Test processes run in parallel: the folder must be made atomically, or two servers
    // could pick the same free name and record into one request log.
    juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("ostrel-loopback-server-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
            return {};
        return juce::File (juce::String (pattern));
    }
}

LoopbackServer::LoopbackServer()
    : folder (makeUniqueFolder())
{
    writeRoutes();

    if (! process.start (juce::StringArray { OSTREL_PYTHON3, "-I", "-S", OSTREL_LOOPBACK_SERVER, folder.getFullPathName() },
                         juce::ChildProcess::wantStdOut))
        return;

    // The first line is "PORT <n>". ChildProcess reads through a buffered FILE, which
    // waits until the whole count has come, so read one byte at a time; if Python fails it
    // exits and the read ends.
    juce::String firstLine;
    char c = 0;
    while (firstLine.length() < 64 && process.readProcessOutput (&c, 1) == 1 && c != '\n')
        firstLine += c;

    if (firstLine.startsWith ("PORT "))
        port = firstLine.fromFirstOccurrenceOf ("PORT ", false, false).getIntValue();
}

LoopbackServer::~LoopbackServer()
{
    if (process.isRunning())
        process.kill();
    process.waitForProcessToFinish (5000);
    folder.deleteRecursively();
}

juce::String LoopbackServer::address (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (port) + path;
}

void LoopbackServer::setRoute (const juce::String& path, const Route& route)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("status", route.status);
    object->setProperty ("content_type", route.contentType);
    object->setProperty ("omit_length", route.omitLength);
    object->setProperty ("hang", route.hang);
    object->setProperty ("pad_to", route.padTo);

    if (route.bytes.getSize() > 0)
        object->setProperty ("body_base64", juce::Base64::toBase64 (route.bytes.getData(), route.bytes.getSize()));
    else if (route.repeatCount > 0)
    {
        auto* repeat = new juce::DynamicObject();
        repeat->setProperty ("text", route.body);
        repeat->setProperty ("count", route.repeatCount);
        object->setProperty ("repeat", juce::var (repeat));
    }
    else
        object->setProperty ("body", route.body);

    if (route.headers.size() > 0)
    {
        auto* headers = new juce::DynamicObject();
        for (const auto& name : route.headers.getAllKeys())
            headers->setProperty (name, route.headers[name]);
        object->setProperty ("headers", juce::var (headers));
    }

    if (route.bombEncoding.isNotEmpty())
    {
        auto* bomb = new juce::DynamicObject();
        bomb->setProperty ("encoding", route.bombEncoding);
        bomb->setProperty ("decoded_bytes", route.bombDecodedBytes);
        object->setProperty ("bomb", juce::var (bomb));
    }

    if (route.dripIntervalMs > 0)
    {
        auto* drip = new juce::DynamicObject();
        drip->setProperty ("interval_ms", route.dripIntervalMs);
        object->setProperty ("drip", juce::var (drip));
    }

    if (route.endless)
        object->setProperty ("endless", true);

    routes.set (path, juce::var (object));
    writeRoutes();
}

void LoopbackServer::setTextRoute (const juce::String& path, const juce::String& body, int status)
{
    Route route;
    route.body = body;
    route.status = status;
    route.contentType = "application/json";
    setRoute (path, route);
}

void LoopbackServer::writeRoutes()
{
    auto* object = new juce::DynamicObject();
    for (const auto& entry : routes)
        object->setProperty (entry.name, entry.value);

    // Written beside and renamed, so the server never reads a half-written file.
    const auto target = folder.getChildFile ("routes.json");
    const auto temporary = folder.getChildFile ("routes.json.new");
    temporary.replaceWithText (juce::JSON::toString (juce::var (object)));
    temporary.moveFileTo (target);
}

int LoopbackServer::getListenerPort (const char* name) const
{
    // Written by the server before it reports its port, so it is there once the server runs.
    return (int) juce::JSON::parse (folder.getChildFile ("listeners.json"))[name];
}

int LoopbackServer::getFtpPort() const { return getListenerPort ("ftp"); }
int LoopbackServer::getStalledPort() const { return getListenerPort ("stalled"); }

std::vector<LoopbackServer::Request> LoopbackServer::getRequests() const
{
    std::vector<Request> requests;
    juce::StringArray lines;
    lines.addLines (folder.getChildFile ("requests.jsonl").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto entry = juce::JSON::parse (line);
        if (! entry.isObject())
            continue;
        requests.push_back ({ entry["method"].toString(), entry["path"].toString(), entry["query"].toString(),
                              entry["body"].toString(), entry["content_type"].toString() });
    }
    return requests;
}

std::vector<LoopbackServer::Request> LoopbackServer::getRequests (const juce::String& path) const
{
    std::vector<Request> matching;
    for (auto& request : getRequests())
        if (request.path == path)
            matching.push_back (request);
    return matching;
}

bool LoopbackServer::waitForRequests (int count, int timeoutMs) const
{
    return runMessageLoopUntil ([&] { return (int) getRequests().size() >= count; }, timeoutMs);
}
