// One headless Chromium for every page test of a test process, driven over
// its DevTools pipe: started on first use, closed when the process's tests end
// (also when a case failed), and killed with its own children if it does not
// close. Each page is opened in a tab of its own, so that the cases share the
// browser but nothing of one page reaches the next.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace lumbor::test_support {

class HeadlessBrowser {
 public:
  // The one browser of this process, started on first call; null where no
  // Chromium is installed or it would not start (why() tells).
  static HeadlessBrowser* shared();
  static const std::string& why();

  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;
  ~HeadlessBrowser();

  // A tab with a viewport of the given size, showing `url` once its load
  // event has fired.
  class Tab {
   public:
    Tab(HeadlessBrowser& browser, const std::string& url, int width, int height);
    ~Tab();
    Tab(const Tab&) = delete;
    Tab& operator=(const Tab&) = delete;

    // The value of a script expression (returned by value).
    nlohmann::json evaluate(const std::string& expression);
    // Waits until `expression` is true or `limit` has passed; says which.
    bool wait_for(const std::string& expression, std::chrono::milliseconds limit);
    // The document as markup, as a dump of its DOM gives it.
    std::string dom();
    // The viewport as a PNG file; the page printed as a PDF file without
    // header and footer.
    void screenshot(const std::filesystem::path& png);
    void print(const std::filesystem::path& pdf);

   private:
    nlohmann::json call(const std::string& method,
                        nlohmann::json params = nlohmann::json::object());
    HeadlessBrowser& browser_;
    std::string target_;
    std::string session_;
  };

 private:
  HeadlessBrowser() = default;
  bool start(const std::filesystem::path& chromium);
  void stop();
  // Sends one command (to a tab's session where one is given) and returns its
  // result; an error from the browser, or no answer in time, throws.
  nlohmann::json call(const std::string& method, const nlohmann::json& params,
                      const std::string& session = "");
  // Waits for the event `method` of `session`.
  void await_event(const std::string& method, const std::string& session,
                   std::chrono::milliseconds limit);
  nlohmann::json next_message(std::chrono::steady_clock::time_point until);

  pid_t pid_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  int next_id_ = 0;
  std::string buffer_;
  std::filesystem::path profile_;
  nlohmann::json events_ = nlohmann::json::array();
};

}  // namespace lumbor::test_support
