#pragma once

#include <string>
#include <vector>

namespace eng::net::test {

// A port on 127.0.0.1 whose accept queue is full and never drained: new connections are never
// completed, as with a server behind a black-holing firewall. For connect time-outs.
class UnacceptingListener {
  public:
    UnacceptingListener();
    ~UnacceptingListener();
    UnacceptingListener(const UnacceptingListener&) = delete;
    UnacceptingListener& operator=(const UnacceptingListener&) = delete;

    std::string url(const std::string& path) const;

  private:
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace eng::net::test
