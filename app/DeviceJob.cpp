/*
 * Device jobs run on a worker thread and end by posting UM_JOB_END to the job's main window, with
 * the job's token as wParam. Null slots in the page array are skipped.
 */
#include "app/DeviceJob.h"

#include "app/DevicePage.h"
#include "device/Notifications.h"
#include "platform/DeviceNotifications.h"

namespace app {

namespace {
void PostJobEnd(const DeviceJob& job) {
  // With no current backend, nothing is posted and the main window never sees this job end.
  if (kit::Backend* backend = kit::CurrentBackend())
    backend->PostWindowMessage(job.mainWindow, halvren::device::UM_JOB_END, job.token, 0);
}
}  // namespace

void ConnectAllJob(DeviceJob job) {
  for (DevicePage* page : job.pages) {
    if (page != nullptr) page->ConnectDevice();
  }
  PostJobEnd(job);
}

void RunCommandJob(DeviceJob job) {
  for (DevicePage* page : job.pages) {
    if (page != nullptr) {
      page->RunDeviceCommand(job.param);
      // Only the first non-null page runs the command, even if others are set.
      break;
    }
  }
  PostJobEnd(job);
}

}  // namespace app
