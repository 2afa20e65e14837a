/*
 * Drives a headless Chromium over its remote-debugging pipe for the tests, with one browser per
 * test process. shared() starts it on first use, and a global test environment closes it after
 * every case has run. Each command is a JSON object ended by a NUL byte, sent on the browser's
 * descriptor 3. Answers come back NUL-separated on descriptor 4: call matches them by id and keeps
 * unrelated events in a bounded list for await_event. A Tab opens a target, attaches a flattened
 * session and sends its commands through the browser under that session id.
 */
#include "host/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumbor::test_support {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A command the browser does not answer in this time has hung.
constexpr auto kAnswerLimit = 60s;

// Owned here so that the environment below can end it. `tried` makes shared() attempt a start once
// per process, so a failed start is not retried and later calls keep returning null with
// `shared_why` as the reason.
std::unique_ptr<HeadlessBrowser> shared_browser;
bool tried = false;
std::string shared_why;

// Closes the shared browser once all the cases of the process have run,
// whatever their outcome.
class CloseSharedBrowser : public ::testing::Environment {
 public:
  // Runs after all cases, passed or failed, so stop() still ends the browser's process group and
  // removes its profile folder.
  void TearDown() override { shared_browser.reset(); }
};
[[maybe_unused]] ::testing::Environment* const close_shared_browser =
    ::testing::AddGlobalTestEnvironment(new CloseSharedBrowser);

// Shifts six bits per alphabet character into `bits` and emits a byte whenever eight or more are
// pending. Example: "TQ==" gives T=19 and Q=16, which is 12 bits; count drops to 4 and
// (19<<6|16)>>4 = 77, one byte. Padding and any other character are skipped, and the four leftover
// bits are dropped.
std::string base64_decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) continue;  // padding
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// The stream is checked after close, so a failed flush also throws.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Returns null when neither path exists or the start failed; why() then gives the reason.
HeadlessBrowser* HeadlessBrowser::shared() {
  if (!tried) {
    tried = true;
    fs::path chromium;
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
      if (fs::exists(p)) {
        chromium = p;
        break;
      }
    }
    if (chromium.empty()) {
      shared_why = "chromium is not installed (tools/ensure-toolchain installs it)";
    } else {
      std::unique_ptr<HeadlessBrowser> browser(new HeadlessBrowser);
      if (browser->start(chromium)) shared_browser = std::move(browser);
    }
  }
  return shared_browser.get();
}

const std::string& HeadlessBrowser::why() { return shared_why; }

// The profile folder carries the process id so that test processes running side by side do not
// share one. It is emptied first in case a folder from an earlier process with the same id is
// left.
bool HeadlessBrowser::start(const fs::path& chromium) {
  profile_ = fs::temp_directory_path() / ("lumbor-browser-" + std::to_string(::getpid()));
  fs::remove_all(profile_);
  fs::create_directories(profile_);
  const std::string log = (profile_ / "chromium.log").string();
  int commands[2], answers[2];
  // Close-on-exec keeps the parent's pipe ends out of the browser. The copies the child makes with
  // dup2 do not carry the flag, so descriptors 3 and 4 survive execv.
  if (::pipe2(commands, O_CLOEXEC) != 0) {
    shared_why = std::string("no pipe for the browser: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(answers, O_CLOEXEC) != 0) {
    shared_why = std::string("no pipe for the browser: ") + std::strerror(errno);
    ::close(commands[0]);
    ::close(commands[1]);
    return false;
  }
  // A browser that has gone away must fail the write, not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args{chromium.string(),
                                "--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-quic",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + (profile_ / "profile").string(),
                                "--remote-debugging-pipe",
                                "about:blank"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The browser and the processes it starts form a group of their own, so
    // that all of them can be ended together; the browser reads commands on
    // descriptor 3 and answers on 4.
    ::setpgid(0, 0);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // Copying both ends above 10 first means neither dup2 below can overwrite the other pipe end,
    // should it already sit on 3 or 4.
    const int in = ::fcntl(commands[0], F_DUPFD, 10);
    const int out = ::fcntl(answers[1], F_DUPFD, 10);
    if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0) ::_exit(127);
    // The browser's own output goes to a log, which start reads back into the reason when the
    // browser does not answer.
    const int logfd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logfd >= 0) {
      ::dup2(logfd, 1);
      ::dup2(logfd, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(commands[0]);
  ::close(answers[1]);
  // The child's pipe ends are closed in the parent before this check, so that once the browser
  // exits, reads see end of file rather than waiting on a writer the parent itself holds open.
  if (pid < 0) {
    shared_why = std::string("cannot start chromium: ") + std::strerror(errno);
    ::close(commands[1]);
    ::close(answers[0]);
    return false;
  }
  ::setpgid(pid, pid);
  pid_ = pid;
  to_browser_ = commands[1];
  from_browser_ = answers[0];
  try {
    // The first command proves that both pipes work.
    call("Browser.getVersion", json::object());
  } catch (const std::exception& e) {
    std::ifstream in(log);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    shared_why = std::string("chromium did not answer: ") + e.what() + "\n" + said;
    stop();
    return false;
  }
  return true;
}

// Asks the browser to close, waits up to ten seconds for it to exit, then kills its whole group
// and reaps it. Every handle is reset to -1, so a second call does nothing; the destructor and a
// failed start both use it.
void HeadlessBrowser::stop() {
  if (pid_ > 0) {
    try {
      if (to_browser_ >= 0) call("Browser.close", json::object());
    } catch (const std::exception&) {
      // Ended below in any case.
    }
    if (to_browser_ >= 0) ::close(to_browser_);
    to_browser_ = -1;
    int status = 0;
    const auto until = Clock::now() + 10s;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    // Whatever of the browser's group is left (a renderer that hung, or the
    // browser itself) ends now.
    ::kill(-pid_, SIGKILL);
    if (done == 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (to_browser_ >= 0) ::close(to_browser_);
  if (from_browser_ >= 0) ::close(from_browser_);
  to_browser_ = from_browser_ = -1;
  std::error_code ignored;
  if (!profile_.empty()) fs::remove_all(profile_, ignored);
}

HeadlessBrowser::~HeadlessBrowser() { stop(); }

// buffer_ may hold several messages or only part of one. The first complete message is returned,
// and further chunks are read until `until`. Parsing is done without exceptions, so malformed text
// shows up as a discarded value.
json HeadlessBrowser::next_message(Clock::time_point until) {
  for (;;) {
    const std::size_t end = buffer_.find('\0');
    if (end != std::string::npos) {
      json message = json::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      if (message.is_discarded())
        throw std::runtime_error("the browser sent a message that is not JSON");
      return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left <= 0ms) throw std::runtime_error("the browser did not answer in time");
    pollfd p{from_browser_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout returns to the deadline check above, which then throws.
    if (ready <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(from_browser_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("the browser closed its pipe");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

// Ids rise from next_id_, and an empty session sends a browser-level command. The write loop
// resumes after partial writes. Because SIGPIPE is ignored, a browser that has gone away makes
// write fail here instead of ending the tests. An answer with an "error" member throws, a missing
// "result" gives an empty object, and answers to other ids are dropped.
json HeadlessBrowser::call(const std::string& method, const json& params,
                           const std::string& session) {
  const int id = ++next_id_;
  json command{{"id", id}, {"method", method}, {"params", params}};
  if (!session.empty()) command["sessionId"] = session;
  std::string text = command.dump();
  text.push_back('\0');
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = ::write(to_browser_, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(method + ": the browser has gone away");
    sent += static_cast<std::size_t>(n);
  }
  const auto until = Clock::now() + kAnswerLimit;
  for (;;) {
    json message = next_message(until);
    if (message.contains("id") && message["id"] == id) {
      if (message.contains("error"))
        throw std::runtime_error(method + ": " + message["error"].dump());
      return message.value("result", json::object());
    }
    if (message.contains("method")) {
      // Kept for await_event; the oldest go first so that a long run keeps few.
      events_.push_back(std::move(message));
      // Capped at 200 by erasing the oldest.
      if (events_.size() > 200) events_.erase(events_.begin());
    }
  }
}

// Takes the first kept event that matches. Otherwise it reads new messages until `limit`,
// discarding those that do not match rather than keeping them.
void HeadlessBrowser::await_event(const std::string& method, const std::string& session,
                                  std::chrono::milliseconds limit) {
  auto matches = [&](const json& m) {
    return m.value("method", "") == method && m.value("sessionId", "") == session;
  };
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (matches(*it)) {
      events_.erase(it);
      return;
    }
  }
  const auto until = Clock::now() + limit;
  for (;;) {
    json message = next_message(until);
    if (matches(message)) return;
  }
}

// Navigation waits until Page.enable and the viewport are in place, so the awaited load event
// belongs to the requested page.
HeadlessBrowser::Tab::Tab(HeadlessBrowser& browser, const std::string& url, int width, int height)
    : browser_(browser) {
  target_ = browser_.call("Target.createTarget", {{"url", "about:blank"}})["targetId"];
  session_ = browser_.call("Target.attachToTarget",
                           {{"targetId", target_}, {"flatten", true}})["sessionId"];
  call("Page.enable");
  call("Emulation.setDeviceMetricsOverride",
       {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
  // Events of this tab from before the page was asked for are of no interest.
  auto& events = browser_.events_;
  // Clears this session's earlier events, such as about:blank's load, so await_event cannot take
  // one of them for the navigation's.
  for (auto it = events.begin(); it != events.end();) {
    it = (*it).value("sessionId", "") == session_ ? events.erase(it) : it + 1;
  }
  const json navigated = call("Page.navigate", {{"url", url}});
  if (navigated.contains("errorText"))
    throw std::runtime_error(url + ": " + navigated["errorText"].dump());
  browser_.await_event("Page.loadEventFired", session_, kAnswerLimit);
}

// Errors are swallowed because a destructor must not throw.
HeadlessBrowser::Tab::~Tab() {
  try {
    browser_.call("Target.closeTarget", {{"targetId", target_}});
  } catch (const std::exception&) {
    // The browser is gone; it is ended when the process's tests end.
  }
}

json HeadlessBrowser::Tab::call(const std::string& method, json params) {
  return browser_.call(method, params, session_);
}

// returnByValue makes the result plain JSON; an undefined result gives a null json.
json HeadlessBrowser::Tab::evaluate(const std::string& expression) {
  const json answer =
      call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
  if (answer.contains("exceptionDetails")) {
    throw std::runtime_error(expression + ": " + answer["exceptionDetails"].dump());
  }
  return answer["result"].value("value", json());
}

// The expression is evaluated at least once, even with a zero limit, then polled every 50 ms.
// Boolean() makes any truthy value count.
bool HeadlessBrowser::Tab::wait_for(const std::string& expression,
                                    std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    if (evaluate("Boolean(" + expression + ")") == true) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::string HeadlessBrowser::Tab::dom() { return evaluate("document.documentElement.outerHTML"); }

// The image data comes back as base64 and is decoded before writing.
void HeadlessBrowser::Tab::screenshot(const fs::path& png) {
  write_file(png, base64_decode(call("Page.captureScreenshot", {{"format", "png"}})["data"]));
}

void HeadlessBrowser::Tab::print(const fs::path& pdf) {
  write_file(pdf, base64_decode(call("Page.printToPDF", {{"displayHeaderFooter", false}})["data"]));
}

}  // namespace lumbor::test_support
