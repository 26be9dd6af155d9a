// Starts the saver executable as a user (or the screensaver machinery) would,
// with extra environment variables, and waits for it with a time limit.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"

struct SaverProcess {
  pid_t pid = -1;
  int outFd = -1;  // the saver's standard output
  std::string program = std::string(KETRA_BIN_DIR) + "/ketra3d-saver";

  // env: NAME=VALUE entries added to (or replacing) this process's environment.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& workingDir = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      argv.push_back(program.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    outFd = pipeFds[0];
    return pid > 0;
  }

  // Exit status, or -1 when it did not end within the limit (it is then killed).
  int Wait(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
  }

  // Everything the saver wrote to standard output (after it ended).
  std::string Output() {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (outFd >= 0 && (n = read(outFd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

  ~SaverProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
  }
};

// A copy of the saver at exe carrying, instead of its own pack, one made from
// dataFolder (which holds a "Data" folder): a saver as an export would make
// it, for tests that need a scene of their own or none at all.
inline bool MakeSaverWithPack(const std::string& dataFolder, const std::string& exe) {
  const std::string bin = KETRA_BIN_DIR;
  const std::string pack = exe + ".pack";
  std::string command = "cp '" + bin + "/ketra3d-saver' '" + exe + "' && '" + bin + "/ketra3d-pack' create '" + pack +
                        "' '" + dataFolder + "' >/dev/null && '" + bin + "/ketra3d-pack' embed '" + exe + "' '" +
                        pack + "' >/dev/null";
  return RunShell(command) == 0;
}
