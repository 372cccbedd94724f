#pragma once

#include <string_view>

// The type strings of every message between client and brain.
namespace taluvar::EventType {

// Client to brain.
inline constexpr std::string_view sessionCreate = "session.create";
inline constexpr std::string_view inputTextAppend = "input.text.append";
inline constexpr std::string_view inputAudioEnd = "input.audio.end";
inline constexpr std::string_view commandResults = "computer.command.results";
inline constexpr std::string_view inputNack = "computer.input.nack";
inline constexpr std::string_view taskActivate = "task.activate";
inline constexpr std::string_view taskDismiss = "task.dismiss";
inline constexpr std::string_view taskFinish = "task.finish";
inline constexpr std::string_view confirmReply = "confirm.reply";
inline constexpr std::string_view clientState = "client.state";
inline constexpr std::string_view mediaFrameMeta = "media.frame.meta";
inline constexpr std::string_view liveStart = "live.start";
inline constexpr std::string_view liveStop = "live.stop";
inline constexpr std::string_view axResult = "ax.result";

// Brain to client.
inline constexpr std::string_view liveState = "live.state";
inline constexpr std::string_view liveTranscript = "live.transcript";
inline constexpr std::string_view liveActivity = "live.activity";
inline constexpr std::string_view axQuery = "ax.query";
inline constexpr std::string_view sessionCreated = "session.created";
inline constexpr std::string_view labelUpdated = "computer.label.updated";
inline constexpr std::string_view commands = "computer.commands";
inline constexpr std::string_view safetyStarted = "computer.safety.started";
inline constexpr std::string_view safetyFinished = "computer.safety.finished";
inline constexpr std::string_view confirmRequest = "confirm.request";
inline constexpr std::string_view inkDraw = "ink.draw";
inline constexpr std::string_view say = "say";
inline constexpr std::string_view taskUpdated = "task.updated";
inline constexpr std::string_view clockReport = "clock.report";
inline constexpr std::string_view error = "error";

inline constexpr std::string_view clientToBrain[] = {
    sessionCreate, inputTextAppend, inputAudioEnd, commandResults, inputNack, taskActivate, taskDismiss,
    taskFinish,    confirmReply,    clientState,   mediaFrameMeta, liveStart, liveStop,     axResult};
inline constexpr std::string_view brainToClient[] = {
    liveState,   liveTranscript, liveActivity,   axQuery,        sessionCreated, labelUpdated,
    commands,    safetyStarted,  safetyFinished, confirmRequest, inkDraw,        say,
    taskUpdated, clockReport,    error};

}  // namespace taluvar::EventType
