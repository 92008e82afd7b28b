#pragma once

#include "oauthloginwidget.h"

// QQ sign-in through the forum's OAuth plugin: the view shows at once, the
// user text ends with " (QQ)".
class QtQQLoginWidget : public OAuthLoginWidget
{
    Q_OBJECT
public:
    explicit QtQQLoginWidget(QWidget *parent = nullptr);
    ~QtQQLoginWidget() override;

    static const OAuthService kService;
};
