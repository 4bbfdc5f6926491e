#pragma once

#include <QString>

#include <functional>

// Sends a command ("COMMAND" or "COMMAND(ARGUMENT)") to the running program and answers the
// command's result code: the command handler of this process when there is one, else the
// program's channel for this user; 0 when neither answers.
int SendZephlinMsg(const QString& Msg);

// The command handler of this process: the command window (core/main/uZEPHLINMSGS) sets it while
// it exists; empty sends every command through the channel.
void SetZephlinLocalHandler(std::function<int(const QString& Msg)> Handler);

// Sends one command through a command channel and waits up to TimeoutMs for its result code;
// 0 when the channel cannot be reached, is not a listener of this user's own, does not answer in
// time, or the text holds a line break.
int SendZephlinMsgToChannel(const QString& ServerName, const QString& Msg, int TimeoutMs = 30000);

// The channel of the current user: "ZEPHLINMSGS-<uid>" in the user's private runtime folder; empty
// when the user has none (the program then runs without a channel).
QString ZephlinChannelName();
// Tests run their own channel; an empty name returns to the user's own.
void SetZephlinChannelNameOverride(const QString& Name);
