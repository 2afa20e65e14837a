// The results page in a real browser: headless Chromium renders the page of
// every bundled example; every chart the results call for must be there with its
// lines drawn, and no script may fail. A screenshot of the page is kept among
// the test outputs (build/tests/test-output/) for people to look at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/results_page.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path chromium() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (fs::exists(p)) return p;
  }
  return {};
}

// The text of the page's status element, with the entities the serialisation adds undone.
std::string status_text(const std::string& dom) {
  const std::string open = "id=\"render-status\"";
  std::size_t at = dom.find(open);
  if (at == std::string::npos) return "";
  at = dom.find('>', at);
  const std::size_t end = dom.find("</pre>", at);
  if (at == std::string::npos || end == std::string::npos) return "";
  std::string text = dom.substr(at + 1, end - at - 1);
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    for (std::size_t i = 0; (i = text.find(entity, i)) != std::string::npos; i += 1) {
      text.replace(i, std::string(entity).size(), c);
    }
  }
  return text;
}

// The charts the page must draw for a document: per problem with a station
// table four against depth, the earth-pressure profile when it has two records
// or more, the p-y curves when there are any, the convergence history when the
// loop ran; three envelope charts for a staged run.
std::size_t charts_called_for(const json& doc) {
  std::size_t n = 0;
  for (const json& p : doc["problems"]) {
    if (!p["stations"].empty()) n += 4;
    if (p["earth_pressure"].size() > 1) n += 1;
    bool curves = false;
    for (const json& c : p["py_curves"]) curves = curves || c["points"].size() >= 2;
    if (curves) n += 1;
    if (!p["history"].empty()) n += 1;
  }
  if (!doc["envelopes"].is_null()) n += 3;
  return n;
}

std::vector<std::string> bundled_examples() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string base64_decode(const std::string& text) {
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else {
      continue;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xffu));
    }
  }
  return out;
}

// One headless Chromium for all the pages of the test program, driven through
// its DevTools pipe (commands in on descriptor 3, answers out on 4): starting
// the browser is what takes the time, and one start serves every page. Each
// page opens in a tab of its own, which is closed when it has been read.
class Browser {
 public:
  // Starts the browser; nullptr when it cannot be started (`why` says why).
  static std::unique_ptr<Browser> start(const fs::path& exe, const fs::path& dir,
                                        std::string& why) {
    int commands[2], answers[2];
    if (::pipe(commands) != 0) {
      why = "no pipe";
      return nullptr;
    }
    if (::pipe(answers) != 0) {
      ::close(commands[0]);
      ::close(commands[1]);
      why = "no pipe";
      return nullptr;
    }
    for (const int fd : {commands[0], commands[1], answers[0], answers[1]}) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    const std::string log = (dir / "chromium.log").string();
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string profile = "--user-data-dir=" + (dir / "profile").string();
    const std::vector<std::string> args{exe.string(),
                                        "--headless",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--disable-background-timer-throttling",
                                        "--disable-renderer-backgrounding",
                                        "--disable-backgrounding-occluded-windows",
                                        "--hide-scrollbars",
                                        "--remote-debugging-pipe",
                                        profile,
                                        "about:blank"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Ignored, so that a browser that dies makes a write fail instead of
    // ending the test program.
    ::signal(SIGPIPE, SIG_IGN);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // In the child: only calls that are safe after a fork. The pipe ends are
      // first moved above the low descriptors, then put in their places.
      const int in = ::fcntl(commands[0], F_DUPFD, 100);
      const int out = ::fcntl(answers[1], F_DUPFD, 100);
      if (in < 0 || out < 0 || ::dup2(in, 3) < 0 || ::dup2(out, 4) < 0) ::_exit(127);
      if (log_fd >= 0) {
        ::dup2(log_fd, 1);
        ::dup2(log_fd, 2);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(commands[0]);
    ::close(answers[1]);
    if (log_fd >= 0) ::close(log_fd);
    if (pid < 0) {
      ::close(commands[1]);
      ::close(answers[0]);
      why = "fork failed";
      return nullptr;
    }
    std::unique_ptr<Browser> browser(new Browser(pid, commands[1], answers[0]));
    const json version = browser->call("Browser.getVersion", json::object());
    if (!version.contains("result")) {
      why = "the browser does not answer on its DevTools pipe: " + version.dump();
      return nullptr;
    }
    return browser;
  }

  ~Browser() {
    call("Browser.close", json::object(), "", std::chrono::seconds(10));
    ::close(to_);
    ::close(from_);
    // A browser that does not leave within a while is ended.
    for (int i = 0; i < 200; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // Sends one command (to the browser, or to the tab of `session`) and returns
  // its answer; an object with "error" when it fails or no answer comes in time.
  json call(const std::string& method, const json& params, const std::string& session = "",
            std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    json message{{"id", ++last_id_}, {"method", method}, {"params", params}};
    if (!session.empty()) message["sessionId"] = session;
    const std::string text = message.dump() + '\0';
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::write(to_, text.data() + sent, text.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return json{{"error", "the browser's pipe is closed"}};
      sent += static_cast<std::size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::optional<json> answer = next_message(deadline);
      if (!answer) return json{{"error", method + ": no answer from the browser"}};
      if (answer->contains("id") && (*answer)["id"] == last_id_) return *answer;
    }
  }

 private:
  Browser(pid_t pid, int to, int from) : pid_(pid), to_(to), from_(from) {}

  // The next message of the browser (answers and events alike), or none by
  // the deadline.
  std::optional<json> next_message(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const std::size_t end = pending_.find('\0');
      if (end != std::string::npos) {
        json message = json::parse(pending_.substr(0, end), nullptr, false);
        pending_.erase(0, end + 1);
        return message;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd fd{};
      fd.fd = from_;
      fd.events = POLLIN;
      const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char block[1 << 16];
      const ssize_t n = ::read(from_, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      pending_.append(block, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_;
  int to_, from_;
  int last_id_ = 0;
  std::string pending_;
};

// A page open in a tab of the shared browser, at the size of the screenshots.
class Tab {
 public:
  Tab(Browser& browser, const fs::path& page) : browser_(browser) {
    const json target = browser_.call("Target.createTarget", {{"url", "about:blank"}});
    if (!target.contains("result")) {
      error_ = target.dump();
      return;
    }
    target_ = target["result"]["targetId"];
    const json attached =
        browser_.call("Target.attachToTarget", {{"targetId", target_}, {"flatten", true}});
    if (!attached.contains("result")) {
      error_ = attached.dump();
      return;
    }
    session_ = attached["result"]["sessionId"];
    browser_.call("Emulation.setDeviceMetricsOverride",
                  {{"width", 1400}, {"height", 2200}, {"deviceScaleFactor", 1}, {"mobile", false}},
                  session_);
    const json navigated =
        browser_.call("Page.navigate", {{"url", "file://" + page.string()}}, session_);
    if (!navigated.contains("result")) error_ = navigated.dump();
  }
  ~Tab() {
    if (!target_.empty()) browser_.call("Target.closeTarget", {{"targetId", target_}});
  }
  Tab(const Tab&) = delete;
  Tab& operator=(const Tab&) = delete;

  // Why the tab could not open its page; empty when it did.
  const std::string& error() const { return error_; }

  // The value of a script expression in the page, as text ("" when it fails).
  std::string evaluate(const std::string& expression) {
    const json answer = browser_.call(
        "Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session_);
    const json* value = &answer;
    for (const char* key : {"result", "result", "value"}) {
      if (!value->is_object() || !value->contains(key)) return "";
      value = &(*value)[key];
    }
    return value->is_string() ? value->get<std::string>() : "";
  }

  // The page's markup once its script has written its status (or the time
  // is up), as the browser holds it.
  std::string rendered_dom(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string status =
        "(document.getElementById('render-status') || {textContent: ''}).textContent";
    while (std::chrono::steady_clock::now() < deadline) {
      const json s = json::parse(evaluate(status), nullptr, false);
      if (s.is_object() && s.value("state", "") != "loading") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return evaluate("document.documentElement.outerHTML");
  }

  // The page as a PNG image ("" when the browser gave none).
  std::string screenshot() {
    const json shot = browser_.call("Page.captureScreenshot", {{"format", "png"}}, session_);
    if (!shot.contains("result")) return "";
    return base64_decode(shot["result"].value("data", ""));
  }

 private:
  Browser& browser_;
  std::string target_, session_, error_;
};

class ResultsPageInBrowser : public ::testing::TestWithParam<std::string> {
 public:
  static void SetUpTestSuite() {
    const fs::path exe = chromium();
    if (exe.empty()) return;
    browser_dir_ = fs::temp_directory_path() / ("lumbor-browser-" + std::to_string(::getpid()));
    fs::remove_all(browser_dir_);
    fs::create_directories(browser_dir_);
    browser_ = Browser::start(exe, browser_dir_, browser_failure_).release();
  }
  static void TearDownTestSuite() {
    delete browser_;
    browser_ = nullptr;
    if (!browser_dir_.empty()) fs::remove_all(browser_dir_);
  }

 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumbor-page-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What the browser wrote about itself, for a failure message.
  static std::string browser_log() { return read_file(browser_dir_ / "chromium.log"); }

  fs::path dir_;
  static inline Browser* browser_ = nullptr;
  static inline fs::path browser_dir_;
  static inline std::string browser_failure_;
};

TEST_P(ResultsPageInBrowser, DrawsEveryChartWithoutScriptErrors) {
  if (chromium().empty()) {
    GTEST_SKIP() << "chromium is not installed (tools/ensure-toolchain installs it): "
                    "the results page was not rendered";
  }
  ASSERT_NE(browser_, nullptr) << "chromium did not start: " << browser_failure_ << "\n"
                               << browser_log();
  const fs::path example = fs::path(LUMBOR_SOURCE_DIR) / "examples" / (GetParam() + ".dat");
  fs::copy_file(example, dir_ / example.filename());
  const std::string input = (dir_ / example.filename()).string();
  std::vector<const char*> argv{"lumbor", input.c_str(), "--json", "--html", "--quiet"};
  std::ostringstream out, err;
  ASSERT_EQ(run_host(static_cast<int>(argv.size()), argv.data(), out, err), kExitFinished)
      << err.str();
  const fs::path page = dir_ / (GetParam() + ".html");
  const json doc = json::parse(read_file(dir_ / (GetParam() + ".json")));

  Tab tab(*browser_, page);
  ASSERT_EQ(tab.error(), "") << browser_log();
  const std::string text = status_text(tab.rendered_dom(std::chrono::seconds(60)));
  ASSERT_FALSE(text.empty()) << "the page has no status element";
  const json status = json::parse(text, nullptr, false);
  ASSERT_FALSE(status.is_discarded()) << text;
  EXPECT_EQ(status["state"], "done") << "the page's script did not finish: " << text;
  EXPECT_TRUE(status["errors"].empty()) << status["errors"].dump();
  ASSERT_EQ(status["charts"].size(), charts_called_for(doc)) << text;
  for (const json& chart : status["charts"]) {
    EXPECT_GE(chart["points"].get<int>(), 2) << chart.dump();
    // A drawn line covers far more pixels of its colour than this.
    EXPECT_GT(chart["pixels"].get<int>(), 50) << chart.dump();
  }

  const fs::path shots = fs::path(LUMBOR_TEST_OUTPUT_DIR);
  fs::create_directories(shots);
  const fs::path shot = shots / (GetParam() + ".png");
  fs::remove(shot);
  {
    std::ofstream png(shot, std::ios::binary);
    png << tab.screenshot();
  }
  EXPECT_EQ(read_file(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << browser_log();
}

INSTANTIATE_TEST_SUITE_P(Examples, ResultsPageInBrowser,
                         ::testing::ValuesIn(bundled_examples()),
                         [](const auto& param_info) {
                           std::string n = param_info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace lumbor::host

namespace lumbor::host {
namespace {

// A title holding markup stays text: it can neither end the data element nor
// add an element to the page.
TEST(ResultsPageTest, MarkupInATitleStaysInsideTheData) {
  nlohmann::ordered_json doc{{"problems", {{{"title", "WALL </script><script>alert(1)</script>"}}}}};
  const std::string page = results_page(doc);
  EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
  EXPECT_NE(page.find("\\u003c/script>\\u003cscript>alert(1)\\u003c/script>"), std::string::npos);
  // The page holds everything it needs: no file or address outside it is loaded.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::host
