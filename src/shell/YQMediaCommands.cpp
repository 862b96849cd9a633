#include "shell/YQMediaCommands.h"

#include <filesystem>
#include <optional>

#include "platform/media/CaptureDevice.h"
#include "platform/media/Microphone.h"
#include "platform/media/PhotoLibrary.h"

namespace {

bool camera(const std::string& argument, std::string& error) {
  using platform::CaptureDevice;
  using platform::DevicePosition;
  if (argument == "none") {
    CaptureDevice::setCameraConnected(DevicePosition::Back, false);
    CaptureDevice::setCameraConnected(DevicePosition::Front, false);
    return true;
  }
  auto file = argument;
  auto position = DevicePosition::Back;
  for (const auto& [word, side] :
       {std::pair{" back", DevicePosition::Back}, std::pair{" front", DevicePosition::Front}}) {
    const std::string suffix = word;
    if (file.size() > suffix.size() && file.ends_with(suffix)) {
      file.resize(file.size() - suffix.size());
      position = side;
    }
  }
  if (file.empty()) {
    error = "camera needs a picture or video file (camera FILE [back|front]) or \"none\"";
    return false;
  }
  CaptureDevice::setCameraConnected(DevicePosition::Back, true);
  CaptureDevice::setCameraConnected(DevicePosition::Front, true);
  std::string reason;
  if (!CaptureDevice::cameraAt(position)->setScene(std::filesystem::path(file), &reason)) {
    error = "camera: " + reason + "; the camera shows black";
    return false;
  }
  return true;
}

bool microphone(const std::string& argument, std::string& error) {
  const auto file =
      argument.empty() ? std::nullopt : std::optional<std::filesystem::path>(argument);
  // The recorder's microphone takes 16 kHz mono WAV; a capture session's hears any sound file.
  const bool heard = platform::Microphone::shared().setInput(file);
  std::string reason;
  auto device = platform::CaptureDevice::defaultDeviceWithMediaType(platform::MediaType::Audio);
  const bool captured = device && device->setSoundFile(file, &reason);
  if (heard || captured) return true;
  error = "the microphone takes a 16 kHz 16-bit mono WAV file (" + reason + ")";
  return false;
}

bool photos(const std::string& argument, std::string& error) {
  std::error_code ignored;
  if (argument.empty() || !std::filesystem::is_directory(argument, ignored)) {
    error = "photos needs a folder of pictures and movies";
    return false;
  }
  platform::PhotoLibrary::shared().setFolder(std::filesystem::absolute(argument));
  return true;
}

}  // namespace

bool YQMediaCommands::handles(const std::string& command) {
  return command == "camera" || command == "microphone" || command == "photos";
}

bool YQMediaCommands::run(const std::string& command, const std::string& argument,
                          std::string& error) {
  if (command == "camera") return camera(argument, error);
  if (command == "photos") return photos(argument, error);
  return microphone(argument, error);
}
