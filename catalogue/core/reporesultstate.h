#pragma once

// What a text reported by the repository command runner is (QtRepoCmd's
// signalReadData and signalDownloadResult).
enum RepoResultState : int {
    RepoResultConfigError = -1, // the request itself was wrong; nothing ran
    RepoResultOutput = 0,       // output text of the running command
    RepoResultSuccess = 1,      // final text: the command ended normally with code 0
    RepoResultFailure = 2,      // final text: any other end, or the tool did not start
};
