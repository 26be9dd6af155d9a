// Starts the saver executable as a user (or the screensaver machinery) would,
// with extra environment variables, and waits for it with a time limit; reads
// what it printed and the processor time it has used.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_runner.h"

struct SaverProcess {
  pid_t pid = -1;
  int outFd = -1;  // the saver's standard output
  bool captureErrors = false;  // set before Start to read standard error too
  int errFd = -1;
  std::string program = std::string(KETRA_BIN_DIR) + "/ketra3d-saver";

  // env: NAME=VALUE entries added to (or replacing) this process's environment.
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& workingDir = {}) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    int errFds[2] = {-1, -1};
    if (captureErrors && pipe(errFds) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 1);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (captureErrors) {
        dup2(errFds[1], 2);
        close(errFds[0]);
        close(errFds[1]);
      }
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
    if (captureErrors) {
      close(errFds[1]);
      errFd = errFds[0];
    }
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
  std::string Output() { return ReadAll(outFd); }
  // Everything it wrote to standard error (with captureErrors, after it ended).
  std::string ErrorOutput() { return ReadAll(errFd); }

  // Processor time used so far by the running saver (all its threads), in
  // clock ticks; -1 when it is not running.
  long CpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line)) return -1;
    // Fields after the program name, which is in parentheses and may hold blanks.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) user = std::stol(field);
      if (i == 15) system = std::stol(field);
    }
    return user + system;
  }

  ~SaverProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
  }

 private:
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }
};

// Whether the running saver spends less than a quarter of a core over some
// half second within the limit: a loop that waits does once its start-up is
// over, one that spins never does, however busy the machine.
inline bool SettlesToWaiting(const SaverProcess& saver, double seconds) {
  const long quarterOfHalfSecond = sysconf(_SC_CLK_TCK) / 8;
  for (double waited = 0; waited < seconds; waited += 0.5) {
    long before = saver.CpuTicks();
    usleep(500000);
    long after = saver.CpuTicks();
    if (before >= 0 && after >= 0 && after - before < quarterOfHalfSecond) return true;
  }
  return false;
}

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
