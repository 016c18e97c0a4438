// The board assembly's registration with the device floors below it: the
// renderer's view of the VR front end and the sound boards' hooks into the
// online session, the voice chat and the cabinet side. Start-up calls it
// once before anything runs; tests that drive a device with the whole
// program's behaviour call it in their fixture.
#pragma once

void vdl_device_hooks_register();
