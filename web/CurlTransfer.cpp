#include "web/CurlTransfer.h"

#include "web/WebAddress.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <cctype>
#include <string_view>

namespace
{
    // Once per process: curl's global state (thread-safe in this curl, which reports
    // CURL_VERSION_THREADSAFE), and libcurl made resident. A lookup that a cancel left to
    // curl's resolver thread runs libcurl's code until the lookup returns; if the host then
    // unloaded the plug-in and nothing else held libcurl, that thread would return into
    // unmapped code. RTLD_NODELETE on the already loaded library keeps it mapped for the
    // rest of the process (our own library is left unloadable). Never curl_global_cleanup:
    // other code in the process may use curl too.
    void prepareLibrary()
    {
        static const bool prepared = []
        {
            curl_global_init (CURL_GLOBAL_DEFAULT);

            Dl_info where {};
            if (::dladdr (reinterpret_cast<void*> (&curl_easy_init), &where) != 0 && where.dli_fname != nullptr)
                ::dlopen (where.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // the handle is never closed

            return true;
        }();

        juce::ignoreUnused (prepared);
    }

    std::string_view trimmed (std::string_view text)
    {
        const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (! text.empty() && isSpace (text.front())) text.remove_prefix (1);
        while (! text.empty() && isSpace (text.back())) text.remove_suffix (1);
        return text;
    }

    bool equalsIgnoringCase (std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower ((unsigned char) a[i]) != std::tolower ((unsigned char) b[i]))
                return false;
        return true;
    }

    // True when every coding listed in a Transfer-Encoding or Content-Encoding value is one
    // of the given names: anything else curl might decode (gzip, deflate, br, zstd...).
    bool onlyCodings (std::string_view list, std::initializer_list<std::string_view> allowed)
    {
        while (! list.empty())
        {
            const auto comma = list.find (',');
            const auto coding = trimmed (list.substr (0, comma));
            list = comma == std::string_view::npos ? std::string_view() : list.substr (comma + 1);

            if (coding.empty())
                continue;

            bool known = false;
            for (const auto name : allowed)
                known = known || equalsIgnoringCase (coding, name);
            if (! known)
                return false;
        }
        return true;
    }
}

struct CurlTransfer::Callbacks
{
    static size_t body (char* data, size_t size, size_t count, void* user)
    {
        const auto bytes = size * count;
        return static_cast<CurlTransfer*> (user)->acceptsBody (data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
    }

    static size_t header (char* data, size_t size, size_t count, void* user)
    {
        const auto bytes = size * count;
        return static_cast<CurlTransfer*> (user)->acceptsHeader (data, bytes) ? bytes : CURL_WRITEFUNC_ERROR;
    }

    // Called often while bytes move and about once a second while none do; non-zero aborts.
    static int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlTransfer*> (user)->isStopped() ? 1 : 0;
    }
};

CurlTransfer::CurlTransfer()
{
    prepareLibrary();
    easy = curl_easy_init();
    multi = curl_multi_init();
}

CurlTransfer::~CurlTransfer()
{
    if (multi != nullptr && easy != nullptr)
        curl_multi_remove_handle (multi, easy);  // nothing when perform already removed it

    if (easy != nullptr)
        curl_easy_cleanup (easy);

    if (multi != nullptr)
        curl_multi_cleanup (multi);
}

void CurlTransfer::cancel()
{
    cancelled = true;

    // Wakes the worker's wait in curl_multi_poll; made for being called from another thread.
    if (multi != nullptr)
        curl_multi_wakeup (multi);
}

bool CurlTransfer::isStopped() const
{
    return cancelled.load() || (stopCondition != nullptr && (*stopCondition)());
}

bool CurlTransfer::acceptsBody (const char* data, size_t bytes)
{
    if (isStopped() || bodyBytes + (juce::int64) bytes > bodyLimit)
    {
        refused = true;
        return false;
    }

    bodyBytes += (juce::int64) bytes;
    return destination->write (data, bytes);
}

bool CurlTransfer::acceptsHeader (const char* data, size_t bytes)
{
    headerBytes += (juce::int64) bytes;

    if (isStopped() || headerBytes > maxHeaderBytes)
    {
        refused = true;
        return false;
    }

    const auto line = std::string_view (data, bytes);

    if (trimmed (line).empty())
    {
        // The end of one reply's headers. An informational reply (100 Continue) is followed
        // by the real one; any final status but 200 ends the exchange before its body.
        long status = 0;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 100 && status < 200)
            return true;

        refused = status != 200;
        return ! refused;
    }

    const auto colon = line.find (':');
    if (colon == std::string_view::npos)
        return true;  // the status line

    const auto name = trimmed (line.substr (0, colon));
    const auto value = line.substr (colon + 1);

    if ((equalsIgnoringCase (name, "Transfer-Encoding") && ! onlyCodings (value, { "chunked", "identity" }))
        || (equalsIgnoringCase (name, "Content-Encoding") && ! onlyCodings (value, { "identity" })))
    {
        refused = true;
        return false;
    }

    return true;
}

bool CurlTransfer::perform (const juce::String& address, const juce::String* postFields, juce::int64 maxBodyBytes,
                            juce::MemoryOutputStream& body, const std::function<bool()>& shouldStop)
{
    if (easy == nullptr || multi == nullptr)
        return false;

    // Judged on curl's reading of the text, which curl then uses as it is: no second parse
    // of the text, and no conversion of the host name between the judging and the lookup.
    auto parsed = std::make_unique<CurlAddress> (address);
    if (! WebAddress::mayBeAsked (address, *parsed) || ! parsed->pinLookupHost())
        return false;

    if (curl_easy_setopt (easy, CURLOPT_CURLU, parsed->getHandle()) != CURLE_OK)
        return false;

    target = std::move (parsed);

    stopCondition = &shouldStop;
    destination = &body;
    bodyLimit = maxBodyBytes;
    bodyBytes = headerBytes = 0;
    refused = false;

    const auto set = [this] (CURLoption option, auto value) { return curl_easy_setopt (easy, option, value) == CURLE_OK; };

    const bool configured =
           set (CURLOPT_PROTOCOLS_STR, "http,https")
        && set (CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        && set (CURLOPT_FOLLOWLOCATION, 0L)
        && set (CURLOPT_MAXREDIRS, 0L)
        // Signals are the host's; and a cancelled lookup is left to the resolver thread.
        && set (CURLOPT_NOSIGNAL, 1L)
        && set (CURLOPT_QUICK_EXIT, 1L)
        // No Accept-Encoding is sent, and curl decodes nothing by itself.
        && set (CURLOPT_HTTP_CONTENT_DECODING, 0L)
        && set (CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) maxBodyBytes)
        && set (CURLOPT_BUFFERSIZE, receiveBufferBytes)
        && set (CURLOPT_WRITEFUNCTION, &Callbacks::body)
        && set (CURLOPT_WRITEDATA, this)
        && set (CURLOPT_HEADERFUNCTION, &Callbacks::header)
        && set (CURLOPT_HEADERDATA, this)
        // A proxy's CONNECT reply is not the service's.
        && set (CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        && set (CURLOPT_XFERINFOFUNCTION, &Callbacks::progress)
        && set (CURLOPT_XFERINFODATA, this)
        && set (CURLOPT_NOPROGRESS, 0L);

    if (! configured)
        return false;

    if (postFields != nullptr)
    {
        const auto fields = postFields->toStdString();
        if (! set (CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) fields.size())
            || ! set (CURLOPT_COPYPOSTFIELDS, fields.c_str()))
            return false;
    }

    if (isStopped() || curl_multi_add_handle (multi, easy) != CURLM_OK)
        return false;

    bool finished = false;

    while (! isStopped())
    {
        int running = 0;
        if (curl_multi_perform (multi, &running) != CURLM_OK)
            break;

        if (running == 0)
        {
            finished = true;
            break;
        }

        if (curl_multi_poll (multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            break;
    }

    auto result = CURLE_ABORTED_BY_CALLBACK;
    int queued = 0;
    while (auto* message = curl_multi_info_read (multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;

    long status = 0;
    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &status);

    // Immediate even while a lookup still runs: CURLOPT_QUICK_EXIT leaves it to its thread.
    curl_multi_remove_handle (multi, easy);

    return finished && result == CURLE_OK && status == 200 && ! refused && ! isStopped();
}
