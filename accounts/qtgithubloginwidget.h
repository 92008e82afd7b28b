#pragma once

#include "oauthloginwidget.h"

// GitHub sign-in through the forum's OAuth plugin: a label stands in for the
// view until the first page has loaded (and says so when it cannot), the user
// text ends with " (Github)".
class QtGithubLoginWidget : public OAuthLoginWidget
{
    Q_OBJECT
public:
    explicit QtGithubLoginWidget(QWidget *parent = nullptr);
    ~QtGithubLoginWidget() override;

    static const OAuthService kService;
};
