-- The navigator, start-up action and pages.
--
-- Actions are the enabled rows of SECTIONID 1 or SUBSECTIONID above 99, walked in the order
-- SECTIONID, SUBSECTIONID, SEQ. SECTIONID 1 holds actions outside the navigator (start-up).
-- Every other section N starts with its BUTTON row (SUBSECTIONID N, SEQ 0), followed by its
-- groups: a ROOTNODE row (SUBSECTIONID N+10, N+20, ..., SEQ 0) and the TREENODE rows of that
-- group (same SUBSECTIONID, SEQ 1, 2, ...).
--
-- INFO items: UserRequired (needs a current user), Show (empty: embedded in the main window,
-- Modal: a dialog freed after use, Window: a window of its own), BtnImage and TVImage (pictures
-- of the images folder), URL (web browser), Tool (a form shown under a page).
--
-- Ids used by the program: 58 is the Credit Improvement Center (the status bar and the dispute
-- wizard open it), and the titles "Manage Disputes" and "3-IN-1 Report" are looked up.
-- The root nodes of section 300 are also the sections of the letter templates (TITLEDSECTIONS):
-- 310 bureau disputes, 320 creditors, 330 positive accounts, 340 credit reports.
-- Ids below 200 are navigation. Per-form texts (SUBSECTIONID 99) take ids after them.

INSERT INTO DOCUMENT (DOCUMENTID, SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, INFO, ENABLED, SUMMARY, BODY) VALUES

-- Start-up ----------------------------------------------------------------------------------

(1, 1, 1, 1, 'Welcome', 'frmWelcome', 'STARTUP', '', 1, '',
'Welcome to Tessaline

Tessaline helps you check your credit reports, dispute what is wrong in them and follow every dispute until it is settled.

To begin:
1. Add yourself as a user (User menu, Add New User...) with your current address.
2. Order your credit reports (Credit Improvement Center, Credit Reports).
3. Read them and dispute every item that is wrong, incomplete or that you cannot verify (Dispute Wizard).
4. Print the letters and keep track of the answers (Manage Disputes).

The sections on the left lead to every part of the program. The Learning Center explains your rights and how the credit reporting system works.'),

-- Getting Started -------------------------------------------------------------------------

(10, 100, 100, 0, 'Getting Started', 'frmDocViewer', 'BUTTON', 'BtnImage=navGettingStarted.png', 1, '',
'Getting Started

1. Create your profile: User menu, Add New User... Enter your name, birth date, Social Security number and your current address. Letters cannot be printed without a current address.
2. Add the credit bureaus you deal with: Credit Improvement Center, Credit Reports, My Credit Bureaus. The three nationwide bureaus are already in the directory.
3. Order your credit reports. You are entitled to free reports from each nationwide bureau.
4. Go through each report line by line. Mark every account, collection, public record, inquiry or personal detail that is wrong.
5. Run the Dispute Wizard for each item. Tessaline files the dispute in the First Letter queue.
6. Open Manage Disputes, move each dispute on with Next and print the letters with Print Pending. Tessaline reminds you when a bureau''s time to answer has run out.'),

(11, 100, 110, 0, 'Welcome', 'frmWelcome', 'ROOTNODE', 'TVImage=tvPage.png', 1, '', NULL),

(12, 100, 120, 0, 'How Credit Repair Works', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1,
'Inaccurate, incomplete or unverifiable information can be corrected or removed. You do not need to pay anyone to do it.',
'How Credit Repair Works

Your credit report is a record kept by a credit bureau of how you have handled credit. Lenders, landlords, insurers and some employers read it.

When an item is wrong, you dispute it in writing with the bureau. The bureau must investigate, usually within 30 days, and must correct or delete information that is inaccurate, incomplete or cannot be verified. It must send you the results in writing.

If the bureau does not answer in time, you follow up. If it still does not correct the item, you send a demand letter, and you can file a complaint with the Federal Trade Commission or the Consumer Financial Protection Bureau.

If a dispute is not resolved in your favor, you may add a short statement to your file. Anyone who reads your report will see it.

Accurate negative information cannot be removed before its time, but most of it stops being reported after seven years.'),

(13, 100, 130, 0, 'Your Rights Under the FCRA', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1,
'The Fair Credit Reporting Act gives you the right to see your file, to dispute errors and to have them corrected.',
'Your Rights Under the Fair Credit Reporting Act

- You have the right to know what is in your file. You can get a free report from each nationwide bureau every year, and more often in some cases (after a denial of credit, if you are unemployed and looking for work, on public assistance, or a victim of fraud).
- You must be told if information in your file has been used against you, for example to deny you credit or insurance.
- You have the right to dispute incomplete or inaccurate information. The bureau must investigate unless your dispute is frivolous.
- Inaccurate, incomplete or unverifiable information must be corrected or deleted, usually within 30 days.
- Outdated negative information may not be reported: in most cases nothing older than seven years, and bankruptcies older than ten years.
- Access to your file is limited to those with a valid need.
- You may place a fraud alert or a security freeze on your file.
- You may add a statement of up to 100 words about an item you dispute.
- You may seek damages from a bureau or a creditor that breaks the law.'),

(14, 100, 140, 0, 'Welcome Page', 'frmDocViewerHTML', 'ROOTNODE', 'TVImage=tvWeb.png', 1, '', 'Welcome.html'),

-- Credit Improvement Center ----------------------------------------------------------------

(58, 300, 300, 0, 'Credit Improvement Center', 'frmDocViewer', 'BUTTON', 'BtnImage=navCreditCenter.png', 1, '',
'Credit Improvement Center

Here you dispute items with the credit bureaus, write to your creditors, ask the bureaus to add accounts in good standing and order your credit reports.

How a dispute moves:
- First Letter: a new dispute. Next prints your first dispute letter and gives the bureau 30 days to answer.
- Follow Up Letter: when the bureau has not answered in time, Next prints a follow-up letter.
- Demand Letter: Next prints a demand letter with copies of your earlier letters.
- FTC Letter: Next prints a complaint to the Federal Trade Commission. Skip Next goes on without it.
- Consumer Statement: the last step. Resolve the dispute, and if it was not settled in your favor you may send a statement for your file.
- Resolved: disputes that are settled.

A dispute whose answer is due shows as Due, and three days later as Over Due. The status bar counts them.'),

(30, 300, 310, 0, 'Bureau Disputes', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1, '',
'Bureau Disputes

Dispute with the bureau every item of your credit report that is inaccurate, incomplete or that cannot be verified.

- Dispute Wizard: enter a disputed item once for every bureau that reports it.
- Manage Disputes: move your disputes from letter to letter, put them on hold, resolve them and print the letters.
- Disputed Items: the list of all your disputes.
- Dispute Reasons and Consumer Statements: the ready-made texts you can pick from. Add your own or change them.

Send disputes by certified mail, return receipt requested, and keep a copy of everything you send and receive.'),

(31, 300, 310, 1, 'Dispute Wizard', 'frmWizardDispute', 'TREENODE', 'UserRequired=1,Show=Modal,TVImage=tvWizard.png', 1, '',
'This wizard records one disputed item of your credit report.

You choose the bureaus that report the item, the section of the report it is in, the account name and number, and why the item is wrong. You may also add a consumer statement.

The wizard files one dispute for each bureau you choose, in the First Letter queue. Open Manage Disputes afterwards to print the letters.'),

(32, 300, 310, 2, 'Manage Disputes', 'frmBrwsUserQueue', 'TREENODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(33, 300, 310, 3, 'Disputed Items', 'FrmBrwsUserDisputeItem', 'TREENODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(34, 300, 310, 4, 'Dispute Reasons', 'FrmSelDisputeReasonLong', 'TREENODE', 'Show=Modal,TVImage=tvList.png', 1, '', NULL),

(35, 300, 310, 5, 'Consumer Statements', 'frmSelConsumerStatement', 'TREENODE', 'Show=Modal,TVImage=tvList.png', 1, '', NULL),

(36, 300, 320, 0, 'Creditors', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1, '',
'Creditors

Sometimes it is best to deal with the creditor directly: to ask for proof of a debt, to dispute a charge, to offer a settlement or an instalment plan, or to ask that an account be reported correctly.

- Creditor Communication Wizard: choose a creditor and a letter, answer a few questions and print the letter.
- My Creditors: the creditors you write to.

Never agree to pay a debt you do not owe, and get every agreement in writing before you pay.'),

(37, 300, 320, 1, 'Creditor Communication Wizard', 'frmWizardCreditorComm', 'TREENODE', 'UserRequired=1,Show=Modal,TVImage=tvWizard.png', 1, '',
'This wizard writes one letter to one of your creditors.

Choose the creditor and the letter. Depending on the letter, the wizard asks for your reasons, a settlement offer, a disputed charge, an instalment plan or a pay-off amount. On the last page you preview and print the letter.'),

(38, 300, 320, 2, 'My Creditors', 'FrmBrwsUserCreditor', 'TREENODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(39, 300, 330, 0, 'Positive Accounts', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1, '',
'Positive Accounts

Accounts you have always paid on time help your credit, but not every creditor reports to every bureau. You can ask a bureau to add such accounts to your file.

- Positive Account Wizard: choose the bureaus, enter or pick your accounts in good standing and print one letter per bureau.
- My Positive Accounts: the accounts you have entered. An account whose letter has been printed is kept for your records.

A bureau is not required to add an account that its source does not report, but many do when you enclose proof such as recent statements.'),

(40, 300, 330, 1, 'Positive Account Wizard', 'frmWizardPositiveAcct', 'TREENODE', 'UserRequired=1,Show=Modal,TVImage=tvWizard.png', 1, '',
'This wizard asks your credit bureaus to add accounts in good standing to your credit report.

Choose the bureaus to write to, then enter new accounts or pick accounts you entered before. The wizard prints one letter per bureau listing all chosen accounts. Enclose recent statements that show the accounts are paid as agreed.'),

(41, 300, 330, 2, 'My Positive Accounts', 'FrmBrwsUserPositiveAcct', 'TREENODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(42, 300, 340, 0, 'Credit Reports', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1, '',
'Credit Reports

Start with an up-to-date copy of your credit report from each bureau.

- You are entitled to a free report from each nationwide bureau every year, and to another free report within 60 days after credit, insurance or employment was denied to you because of your report.
- Order Credit Report: print a request letter to each bureau you choose, with the forms of identification you enclose.
- My Credit Bureaus: the bureaus you deal with, with their dispute, report request and positive information addresses.
- 3-IN-1 Report: order your reports from all three nationwide bureaus online.'),

(43, 300, 340, 1, 'Order Credit Report', 'frmWizardOrderReport', 'TREENODE', 'UserRequired=1,Show=Modal,TVImage=tvWizard.png', 1, '',
'This wizard orders your credit report from the bureaus you choose.

You can order online, or by mail: then the wizard prints a request letter for each bureau. Say why you are entitled to the report (a recent denial of credit, your free annual report, or a paid report) and which copies of identification you enclose, such as a driver''s license and a utility bill showing your current address.'),

(44, 300, 340, 2, 'My Credit Bureaus', 'FrmBrwsUserBureau', 'TREENODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(45, 300, 340, 3, '3-IN-1 Report', 'frmWebBrowser', 'TREENODE', 'URL=https://www.annualcreditreport.com,TVImage=tvWeb.png', 1, '', NULL),

-- Credit Tools --------------------------------------------------------------------------------

(60, 500, 500, 0, 'Credit Tools', 'frmDocViewer', 'BUTTON', 'BtnImage=navTools.png', 1, '',
'Credit Tools

- Calculators: a pocket calculator (also on F11 anywhere in the program), a debt-to-income calculator and an interest calculator.
- Budget Worksheet: list your monthly income and expenses and see what is left to pay down debt.
- State Exemptions: what your state protects from creditors.'),

(61, 500, 510, 0, 'Calculators', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvTool.png', 1, '',
'Calculators

- Calculator: a simple calculator with memory. F11 opens and closes it in any window.
- Debt to Income Calculator: lenders compare your monthly debt payments with your monthly income. Housing costs of up to about 28 percent of income, and all debts of up to about 36 percent, are usually seen as manageable.
- Interest Calculator: an estimate from whole-dollar amounts.'),

(62, 500, 510, 1, 'Calculator', 'frmCalculator', 'TREENODE', 'Show=Window,TVImage=tvTool.png', 1, '', NULL),

(63, 500, 510, 2, 'Debt to Income Calculator', 'frmCalcDTI', 'TREENODE', 'Show=Window,TVImage=tvTool.png', 1, '', NULL),

(64, 500, 510, 3, 'Interest Calculator', 'frmCalcInterest', 'TREENODE', 'Show=Window,TVImage=tvTool.png', 1, '', NULL),

(65, 500, 520, 0, 'Budget Worksheet', 'frmUserWorksheet', 'ROOTNODE', 'UserRequired=1,TVImage=tvTool.png', 1, '', NULL),

(66, 500, 530, 0, 'State Exemptions', 'frmDocViewer', 'ROOTNODE', 'Tool=frmToolExemptions,TVImage=tvTool.png', 1, '',
'State Exemptions

Every state protects some of your income and property from creditors who win a judgment against you, for example part of your wages, your home up to a certain value, a vehicle, tools of your trade, retirement accounts and public benefits. Choose your state below to see its exemptions.

Exemptions change. Check the current law with your state or a legal aid office before you rely on them.'),

-- Library -------------------------------------------------------------------------------------

(70, 600, 600, 0, 'Library', 'frmDocViewer', 'BUTTON', 'BtnImage=navLibrary.png', 1, '',
'Library

- Print History: every letter you printed, to read again or print another copy.
- Letter Templates: the letters Tessaline prints. You may change them or add your own.
- Credit Bureau Directory: the bureaus Tessaline knows, with their addresses. New bureaus you add here can be copied to your own list.'),

(71, 600, 610, 0, 'Print History', 'frmBrwsUserPrintHist', 'ROOTNODE', 'UserRequired=1,TVImage=tvList.png', 1, '', NULL),

(72, 600, 620, 0, 'Letter Templates', 'frmBrwsLetter', 'ROOTNODE', 'TVImage=tvList.png', 1, '', NULL),

(73, 600, 630, 0, 'Credit Bureau Directory', 'frmBrwsBureau', 'ROOTNODE', 'TVImage=tvList.png', 1, '', NULL),

-- Learning Center -----------------------------------------------------------------------------

(80, 800, 800, 0, 'Learning Center', 'frmDocViewer', 'BUTTON', 'BtnImage=navLearning.png', 1, '',
'Learning Center

Short articles on credit reports and your rights, and links to the government agencies that oversee the credit reporting system.'),

(81, 800, 810, 0, 'Articles', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvPage.png', 1, '',
'Articles

- Reading Your Credit Report
- How Long Items Stay on Your Report
- Dealing with Debt Collectors
- Building Positive Credit
- Identity Theft'),

(82, 800, 810, 1, 'Reading Your Credit Report', 'frmDocViewer', 'TREENODE', 'TVImage=tvPage.png', 1,
'Check every section of every report. The bureaus do not all hold the same information.',
'Reading Your Credit Report

Personal information: your names, addresses, Social Security number, birth date and employers. Wrong entries here can be a sign that someone else''s information is mixed into your file, or of identity theft.

Credit accounts: each account with its creditor, account number, dates, balance, limit and monthly payment history. Check that every account is yours, that the balance is current and that no payment is shown late that was paid on time.

Collection accounts: debts passed to a collection agency. The same debt must not be counted twice.

Public records: bankruptcies. Judgments and tax liens are rarely reported today.

Inquiries: who has looked at your report. Only inquiries for credit you applied for affect your score.'),

(83, 800, 810, 2, 'How Long Items Stay on Your Report', 'frmDocViewer', 'TREENODE', 'TVImage=tvPage.png', 1,
'Most negative information may be reported for seven years, bankruptcies for ten.',
'How Long Items Stay on Your Report

- Late payments, charge-offs and collections: seven years from the date the account first became delinquent. Paying a collection does not restart this period.
- Chapter 7 bankruptcy: ten years from the filing date. Chapter 13 is commonly removed after seven years.
- Inquiries: usually two years.
- Accounts in good standing may stay much longer, which helps you.

The time limits do not apply to credit or insurance of 150,000 dollars or more, or to jobs paying 75,000 dollars a year or more.'),

(84, 800, 810, 3, 'Dealing with Debt Collectors', 'frmDocViewer', 'TREENODE', 'TVImage=tvPage.png', 1,
'The Fair Debt Collection Practices Act limits what collectors may do.',
'Dealing with Debt Collectors

- Within 30 days of the collector''s first notice, ask in writing for validation of the debt. The collector must stop collecting until it sends proof.
- Collectors may not harass you, lie to you, threaten action they cannot take, or call at unreasonable hours.
- You can tell a collector in writing to stop contacting you.
- Do not admit a debt or promise to pay before you have checked it. A payment can restart the time a creditor has to sue you.
- Get any settlement in writing, including how the account will be reported, before you pay.'),

(85, 800, 810, 4, 'Building Positive Credit', 'frmDocViewer', 'TREENODE', 'TVImage=tvPage.png', 1,
'Time and on-time payments build credit faster than anything else.',
'Building Positive Credit

- Pay every bill on time. Payment history weighs more than anything else.
- Keep credit card balances low, well below your limits.
- Keep old accounts in good standing open.
- Apply for new credit only when you need it.
- A secured credit card or a small installment loan, paid on time, can start a new history.
- Ask the bureaus to add accounts in good standing that they do not show (Positive Account Wizard).'),

(86, 800, 810, 5, 'Identity Theft', 'frmDocViewer', 'TREENODE', 'TVImage=tvPage.png', 1,
'Act fast: alert the bureaus, report the theft and dispute every account you did not open.',
'Identity Theft

1. Place a fraud alert with one nationwide bureau. It must tell the other two.
2. Consider a security freeze with each bureau. It is free and stops new credit in your name.
3. Report the theft to the Federal Trade Commission at IdentityTheft.gov and keep the report.
4. Dispute every account and inquiry you do not recognize, enclosing the identity theft report. The bureaus must block that information.
5. Contact the creditors of the fraudulent accounts in writing.'),

(88, 800, 820, 0, 'On the Web', 'frmDocViewer', 'ROOTNODE', 'TVImage=tvWeb.png', 1, '',
'On the Web

- AnnualCreditReport.com: the official site for your free credit reports.
- Consumer Financial Protection Bureau: credit reports and scores, and complaints about bureaus, lenders and collectors.
- Federal Trade Commission: consumer advice on credit, loans and debt.
- IdentityTheft.gov: report identity theft and get a recovery plan.'),

(89, 800, 820, 1, 'AnnualCreditReport.com', 'frmWebBrowser', 'TREENODE', 'URL=https://www.annualcreditreport.com,TVImage=tvWeb.png', 1, '', NULL),

(90, 800, 820, 2, 'Consumer Financial Protection Bureau', 'frmWebBrowser', 'TREENODE', 'URL=https://www.consumerfinance.gov/consumer-tools/credit-reports-and-scores/,TVImage=tvWeb.png', 1, '', NULL),

(91, 800, 820, 3, 'Federal Trade Commission', 'frmWebBrowser', 'TREENODE', 'URL=https://consumer.ftc.gov/credit-loans-and-debt,TVImage=tvWeb.png', 1, '', NULL),

(92, 800, 820, 4, 'IdentityTheft.gov', 'frmWebBrowser', 'TREENODE', 'URL=https://www.identitytheft.gov,TVImage=tvWeb.png', 1, '', NULL);

-- The Welcome node shows the start-up page.
UPDATE DOCUMENT SET BODY = (SELECT BODY FROM DOCUMENT WHERE DOCUMENTID = 1) WHERE DOCUMENTID = 11;

-- Per-form texts numbered after the navigation.
INSERT INTO sqlite_sequence (name, seq)
SELECT 'DOCUMENT', 199 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'DOCUMENT');
UPDATE sqlite_sequence SET seq = 199 WHERE name = 'DOCUMENT' AND seq < 199;
