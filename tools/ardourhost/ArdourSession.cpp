#include "tools/ardourhost/ArdourSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
    namespace fs = std::filesystem;

    // The plug-in as Ardour's plug-in list names it.
    constexpr const char* pluginName = "Ostrel Spindown";

    bool writeFile (const std::string& path, const std::string& text)
    {
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out << text;
        return static_cast<bool> (out);
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // This process's environment with some variables replaced or added.
    std::vector<std::string> environmentWith (const std::vector<std::pair<std::string, std::string>>& changes)
    {
        std::vector<std::string> result;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry (*e);
            const auto nameEnd = entry.find ('=');
            const auto entryName = entry.substr (0, nameEnd);
            bool replaced = false;
            for (const auto& change : changes)
                replaced = replaced || change.first == entryName;
            if (! replaced)
                result.push_back (entry);
        }
        for (const auto& change : changes)
            result.push_back (change.first + "=" + change.second);
        return result;
    }

    // Starts a program with its output appended to the log file and no descriptor of ours
    // but the three standard ones; -1 when it could not be started.
    pid_t spawn (const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 const std::string& logFile)
    {
        std::vector<char*> argv, envp;
        for (const auto& a : arguments)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        for (const auto& e : environment)
            envp.push_back (const_cast<char*> (e.c_str()));
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        posix_spawn_file_actions_addclosefrom_np (&actions, 3);

        pid_t child = -1;
        if (posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            child = -1;
        posix_spawn_file_actions_destroy (&actions);
        return child;
    }

    // Runs a program to its end; true when it exited with status 0.
    bool run (const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              const std::string& logFile)
    {
        const auto child = spawn (arguments, environment, logFile);
        int status = 0;
        return child > 0 && ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    std::string configuration (int oscPort)
    {
        // The engine state is what Ardour's audio setup dialog stores once "None (Dummy)" was
        // chosen; with autostart, Ardour starts that engine and asks nothing. OSC answers
        // to the port a query came from (address-only off), not to a fixed reply port.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Ardour>\n"
               "  <Config>\n"
               "    <Option name=\"hide-dummy-backend\" value=\"0\"/>\n"
               "    <Option name=\"try-autostart-engine\" value=\"1\"/>\n"
               "    <Option name=\"osc-port\" value=\"" + std::to_string (oscPort) + "\"/>\n"
               "  </Config>\n"
               "  <Extra>\n"
               "    <AudioMIDISetup>\n"
               "      <EngineStates>\n"
               "        <State backend=\"None (Dummy)\" driver=\"Normal Speed\" device=\"Silence\" input-device=\"\""
               " output-device=\"\" sample-rate=\"48000\" buffer-size=\"1024\" n-periods=\"0\" input-latency=\"0\""
               " output-latency=\"0\" lm-input=\"\" lm-output=\"\" active=\"1\" use-buffered-io=\"0\" midi-option=\"\""
               " lru=\"1\">\n"
               "          <MIDIDevices/>\n"
               "        </State>\n"
               "      </EngineStates>\n"
               "    </AudioMIDISetup>\n"
               "  </Extra>\n"
               "  <ControlProtocols>\n"
               "    <Protocol name=\"Open Sound Control (OSC)\" active=\"1\" address-only=\"0\"/>\n"
               "  </ControlProtocols>\n"
               "</Ardour>\n";
    }

    std::string sessionScript (const std::string& folder, const std::string& name, int instances)
    {
        return "local s = create_session (\"" + folder + "\", \"" + name + "\", 48000)\n"
               "if not s then print (\"no session\"); os.exit (1) end\n"
               "local tracks = s:new_audio_track (2, 2, nil, 1, \"Audio\", ARDOUR.PresentationInfo.max_order,"
               " ARDOUR.TrackMode.Normal, true)\n"
               "local added = 0\n"
               "for t in tracks:iter () do\n"
               "  for i = 1, " + std::to_string (instances) + " do\n"
               "    local p = ARDOUR.LuaAPI.new_plugin (s, \"" + pluginName + "\", ARDOUR.PluginType.VST3, \"\")\n"
               "    if p:isnil () then print (\"plug-in not found\"); os.exit (1) end\n"
               "    if t:add_processor_by_index (p, i - 1, nil, true) == 0 then added = added + 1 end\n"
               "  end\n"
               "end\n"
               "s:save_state (\"\")\n"
               "print (\"instances added: \" .. added)\n"
               "-- The interpreter's own teardown may fail after the save: leave now.\n"
               "os.exit (0)\n";
    }
}

std::unique_ptr<ArdourSession> ArdourSession::prepare (const Options& options, std::string& error)
{
    const int port = OscClient::findFreePort();
    if (port <= 0)
    {
        error = "no free UDP port for Ardour's OSC";
        return nullptr;
    }

    std::unique_ptr<ArdourSession> session (new ArdourSession (options, port));
    auto& s = *session;

    std::error_code ignored;
    fs::remove_all (s.folder, ignored);
    const auto configFolder = s.home + "/.config/ardour7";
    const auto pluginFolder = s.home + "/.vst3";
    if (! fs::create_directories (configFolder, ignored) || ! fs::create_directories (pluginFolder, ignored))
    {
        error = "cannot make " + s.home;
        return nullptr;
    }

    // The mark of a user who has been here before (Ardour 7's first-run wizard stays away).
    if (! writeFile (configFolder + "/.a7", "") || ! writeFile (configFolder + "/config", configuration (port)))
    {
        error = "cannot write Ardour's configuration in " + configFolder;
        return nullptr;
    }

    const auto bundle = fs::absolute (options.bundle);
    const auto linkedBundle = pluginFolder + "/" + bundle.filename().string();
    fs::create_directory_symlink (bundle, linkedBundle, ignored);
    if (ignored)
    {
        error = "cannot link " + bundle.string() + " into " + pluginFolder;
        return nullptr;
    }

    const auto home = std::make_pair (std::string ("HOME"), s.home);
    const auto ardourLibraries = fs::path (OSTREL_ARDOUR_VST3_SCANNER).parent_path().string();
    if (! run ({ OSTREL_ARDOUR_VST3_SCANNER, "-f", linkedBundle },
               environmentWith ({ home, { "LD_LIBRARY_PATH", ardourLibraries } }), s.logFile))
    {
        error = "Ardour's VST3 scanner failed on " + linkedBundle + ":\n" + s.getLogTail (2000);
        return nullptr;
    }

    // The interpreter may crash on its way out even after os.exit: what counts is the
    // session file and the script's own report.
    const auto script = s.folder + "/make-session.lua";
    if (! writeFile (script, sessionScript (s.sessionFolder, s.name, options.instances)))
    {
        error = "cannot write " + script;
        return nullptr;
    }
    run ({ OSTREL_ARDOUR_LUA, script }, environmentWith ({ home }), s.logFile);
    if (! fs::exists (s.getSessionFile())
        || s.getLogTail (4096).find ("instances added: " + std::to_string (options.instances)) == std::string::npos)
    {
        error = "ardour7-lua did not make the session:\n" + s.getLogTail (2000);
        return nullptr;
    }

    return session;
}

ArdourSession::ArdourSession (const Options& options, int port)
    : folder (fs::absolute (options.scratchFolder).string()),
      home (folder + "/home"),
      sessionFolder (folder + "/session"),
      logFile (folder + "/ardour.log"),
      name (options.name),
      oscPort (port)
{
}

ArdourSession::~ArdourSession()
{
    kill();
}

std::string ArdourSession::getSessionFile() const
{
    return sessionFolder + "/" + name + ".ardour";
}

bool ArdourSession::start (std::string& error)
{
    if (pid > 0)
    {
        error = "Ardour already runs";
        return false;
    }

    // -n: no splash screen; -a: no announcements from the web.
    pid = spawn ({ OSTREL_ARDOUR, "-n", "-a", getSessionFile() },
                 environmentWith ({ { "HOME", home } }), logFile);
    if (pid <= 0)
    {
        error = std::string ("cannot start ") + OSTREL_ARDOUR;
        return false;
    }

    osc = std::make_unique<OscClient> (oscPort);
    return true;
}

bool ArdourSession::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;
    if (::waitpid (pid, &status, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }
    return true;
}

bool ArdourSession::waitForExit (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (isRunning())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

void ArdourSession::kill()
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGKILL);
    int status = 0;
    ::waitpid (pid, &status, 0);
    pid = -1;
}

double ArdourSession::getCpuSeconds() const
{
    if (pid <= 0)
        return -1.0;

    // Fields after the command name (which is in parentheses): state is field 3, utime
    // field 14, stime field 15.
    const auto stat = readFile ("/proc/" + std::to_string (pid) + "/stat");
    const auto afterName = stat.rfind (')');
    if (afterName == std::string::npos)
        return -1.0;

    std::istringstream fields (stat.substr (afterName + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; index <= 15 && (fields >> field); ++index)
    {
        if (index == 14)
            user = std::strtoull (field.c_str(), nullptr, 10);
        else if (index == 15)
            system = std::strtoull (field.c_str(), nullptr, 10);
    }
    return (double) (user + system) / (double) ::sysconf (_SC_CLK_TCK);
}

std::optional<double> ArdourSession::queryTransportSpeed (int timeoutMs)
{
    if (osc == nullptr || ! osc->isOpen())
        return std::nullopt;
    return osc->query ("/transport_speed", timeoutMs);
}

std::optional<double> ArdourSession::queryTransportPosition (int timeoutMs)
{
    if (osc == nullptr || ! osc->isOpen())
        return std::nullopt;
    return osc->query ("/transport_frame", timeoutMs);
}

std::string ArdourSession::getLogTail (size_t maxBytes) const
{
    const auto text = readFile (logFile);
    return text.size() > maxBytes ? text.substr (text.size() - maxBytes) : text;
}
