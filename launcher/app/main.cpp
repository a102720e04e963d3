// Vantrel Recomp: the launcher, installer and updater in one program.
#include <string>
#include <vector>

#include "app/entry_point.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  return core::RunEntryPoint(platform::ProgramArguments(argc, argv));
}
